#include "ui/gui_manager.h"

#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "ui/game_over_gui.h"
#include "ui/in_game_gui.h"
#include "ui/main_menu_gui.h"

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
    gameOverGUI.remap(map);
    mainMenuGUI.remap(map);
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

void GUIManager::ShowMainMenuGUI() {
    if (TavrikGameManager* manager = TavrikGameManager::instance.get())
        manager->gameState = TavrikGameManager::GameState::menu;
    setScreenActive(mainMenuGUI, true);
}

}  // namespace tvk
