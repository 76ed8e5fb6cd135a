#include "ui/gui_manager.h"

#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "ui/game_over_gui.h"
#include "ui/in_game_gui.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {

Ref<GUIManager> GUIManager::instance;

namespace {
template <class Screen>
void setScreenActive(const Ref<Screen>& screen, bool active) {
    if (Screen* s = screen.get()) s->gameObject().setActive(active);
}
}  // namespace

void GUIManager::onCreate() {
    instance = this;
}

void GUIManager::remapRefs(const RefMap& map) {
    shopGUI.remap(map);
    tutorialGUI.remap(map);
    pauseGUI.remap(map);
    gameOverGUI.remap(map);
    mainMenuGUI.remap(map);
    oneMoreChanceGUI.remap(map);
    inGameGUI.remap(map);
}

void GUIManager::ShowInGameGUI() {
    setScreenActive(inGameGUI, true);
}

void GUIManager::ShowGameOverGUI() {
    setScreenActive(gameOverGUI, true);
}

void GUIManager::HideGameOverGUI() {
    setScreenActive(gameOverGUI, false);
}

void GUIManager::ShowTutorialGUI() {
    if (TutorialGUI* tutorial = tutorialGUI.get()) tutorial->Activate();
}

void GUIManager::HideTutorialGUI() {
    if (TutorialGUI* tutorial = tutorialGUI.get()) tutorial->Deactivate();
}

void GUIManager::ShowPauseGUI() {
    if (PauseGUI* pause = pauseGUI.get()) pause->Activate();
}

void GUIManager::ShowOneMoreChanceGUI() {
    setScreenActive(oneMoreChanceGUI, true);
}

void GUIManager::HideOneMoreChanceGUI() {
    setScreenActive(oneMoreChanceGUI, false);
}

void GUIManager::ShowShopGUI() {
    if (ShopHandler* shop = ShopHandler::instance.get()) shop->Activate();
}

void GUIManager::ShowMainMenuGUI() {
    if (TavrikGameManager* manager = TavrikGameManager::instance.get())
        manager->gameState = TavrikGameManager::GameState::menu;
    setScreenActive(mainMenuGUI, true);
}

}  // namespace tvk
