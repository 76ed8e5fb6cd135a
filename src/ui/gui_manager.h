#pragma once

#include "platform/engine/component.h"

namespace tvk {

class MainMenuGUI;
class InGameGUI;
class GameOverGUI;
class PauseGUI;
class TutorialGUI;
class OneMoreChanceGUI;
class ShopGUI;
class SettingsGUI;
class BoardGUI;
class ReplayViewerGUI;

// The one way the rest of the game reaches the screens. A missing screen is skipped.
//
// Scene: the component on an object "GUIManager", with the references to the seven screen
// components. The scene starts with the main menu active and every other screen inactive.
class GUIManager : public Behaviour<GUIManager> {
  public:
    static Ref<GUIManager> instance;

    Ref<TutorialGUI> tutorialGUI;
    Ref<PauseGUI> pauseGUI;
    Ref<ShopGUI> shopGUI;
    Ref<GameOverGUI> gameOverGUI;
    Ref<MainMenuGUI> mainMenuGUI;
    Ref<OneMoreChanceGUI> oneMoreChanceGUI;
    Ref<InGameGUI> inGameGUI;
    Ref<SettingsGUI> settingsGUI;
    Ref<BoardGUI> boardGUI;
    Ref<ReplayViewerGUI> replayViewerGUI;

    void onCreate() override;
    void onStart() override;
    void remapRefs(const RefMap& map) override;

    void ShowInGameGUI();
    void ShowGameOverGUI();
    void HideGameOverGUI();
    void ShowTutorialGUI();
    void HideTutorialGUI();
    void ShowPauseGUI();
    void ShowOneMoreChanceGUI();
    void HideOneMoreChanceGUI();
    void ShowShopGUI();
    void ShowMainMenuGUI();
    void ShowSettingsGUI();
    // The device's board, over the screen shown; its back button returns there.
    void ShowBoardGUI();

    // The pause screen or the tutorial is open: the game clock stands still for it. Only one
    // of the two opens at a time.
    bool ClockStoppingScreenShown() const;
    // Escape: during a run it opens the pause screen, and a second Escape closes it again.
    // Nothing happens while the tutorial is open.
    void OnEscapeKey();
    // The game went to the background: a run pauses, unless the clock already stands still.
    void OnFocusLost();
};

}  // namespace tvk
