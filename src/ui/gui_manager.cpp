#include "ui/gui_manager.h"

#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"
#include "services/ad_networks.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/in_game_gui.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/replay_viewer_gui.h"
#include "ui/settings_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {

Ref<GUIManager> GUIManager::instance;

namespace {
template <class Screen>
void setScreenActive(const Ref<Screen>& screen, bool active) {
    if (Screen* s = screen.get()) s->gameObject().setActive(active);
}

template <class Screen>
bool shown(const Ref<Screen>& screen) {
    Screen* s = screen.get();
    // A screen whose own flag is on still counts as hidden when a parent object is inactive.
    return s && s->gameObject().activeInHierarchy();
}
}  // namespace

void GUIManager::onCreate() {
    instance = this;
}

// A load starts at the menu, which shows no banner: one that a run left up (home from the
// pause screen or the tutorial) goes, and the menu is laid out over the whole window. A load
// that play again started its run in keeps the run's banner, whichever starts first.
void GUIManager::onStart() {
    AdNetworks* ads = AdNetworks::instance.get();
    TavrikGameManager* manager = TavrikGameManager::instance.get();
    const bool running = manager && manager->gameState == TavrikGameManager::GameState::game;
    if (ads && ads->bannerShown() && !running) ads->HideBanner();
}

void GUIManager::remapRefs(const RefMap& map) {
    shopGUI.remap(map);
    tutorialGUI.remap(map);
    pauseGUI.remap(map);
    gameOverGUI.remap(map);
    mainMenuGUI.remap(map);
    oneMoreChanceGUI.remap(map);
    inGameGUI.remap(map);
    settingsGUI.remap(map);
    boardGUI.remap(map);
    replayViewerGUI.remap(map);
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

// After a game over this load's world is spent (the ball is gone): the menu comes back over
// a fresh load instead. Called outside a frame the reload happens at once and takes this
// manager with it, so it is the last thing done here, and callers call it last.
void GUIManager::ShowMainMenuGUI() {
    TavrikGameManager* manager = TavrikGameManager::instance.get();
    if (manager) manager->gameState = TavrikGameManager::GameState::menu;
    if (manager && manager->runEnded) {
        engine().reloadScene();
        return;
    }
    setScreenActive(mainMenuGUI, true);
}

void GUIManager::ShowSettingsGUI() {
    if (SettingsGUI* settings = settingsGUI.get()) settings->Activate();
}

void GUIManager::ShowBoardGUI() {
    if (BoardGUI* board = boardGUI.get()) board->Activate();
}

bool GUIManager::ClockStoppingScreenShown() const {
    return shown(pauseGUI) || shown(tutorialGUI);
}

// The card on top goes first: over the pause screen, it leaves the pause screen up.
void GUIManager::OnEscapeKey() {
    if (shown(settingsGUI)) {
        settingsGUI->OnCloseButtonClick();
        return;
    }
    if (shown(pauseGUI)) {
        pauseGUI->OnCloseButtonClick();
        return;
    }
    OnFocusLost();
}

// Only a run pauses, and only while its display shows: on the menus the clock runs on.
void GUIManager::OnFocusLost() {
    if (ClockStoppingScreenShown()) return;
    TavrikGameManager* manager = TavrikGameManager::instance.get();
    if (!manager || manager->gameState != TavrikGameManager::GameState::game) return;
    // Going through the button handler also plays the menu button sound. Without a run display
    // nothing pauses, even in the `game` state.
    if (shown(inGameGUI)) inGameGUI->OnPauseButtonClick();
}

}  // namespace tvk
