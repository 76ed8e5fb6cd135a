#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "ui/screen_services.h"

namespace tvk {

class Button;
class NoticeLine;
class TextLabel;

// The main menu: best score, games played, and the play, shop, rate and free-game buttons.
//
// Scene: the screen's root object "MainMenuGUI", active at start, carrying this component
// (and usually a GUICanvas); the labels `highscoreText` and `gamesPlayedText`, whose texts as
// the scene sets them are the captions in front of the numbers (plain text: any space before
// the number belongs to the caption); `storeUrl`, the store page of the game; `openUrl`, the
// slot of the URL opening service (empty until it exists). Buttons: play ->
// OnPlayButtonClick, shop -> OnShopButtonClick, rate -> OnRateButtonClick, free game ->
// OnFreeGameButtonClick, daily -> OnDailyButtonClick, best run -> OnBestRunButtonClick.
class MainMenuGUI : public Behaviour<MainMenuGUI> {
  public:
    static Ref<MainMenuGUI> instance;

    Ref<TextLabel> highscoreText;
    Ref<TextLabel> gamesPlayedText;
    Ref<NoticeLine> notice;  // a page that could not be opened
    // The day's corridor, and the best run kept played again. Each shows only while its
    // action is there (and, for the best run, while a run is kept).
    Ref<Button> dailyButton;
    Ref<Button> bestRunButton;
    std::function<void()> startDailyRun;
    std::function<void()> watchBestRun;
    std::function<bool()> hasBestRun;
    std::string storeUrl;
    OpenUrl openUrl;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void OnPlayButtonClick();
    void OnShopButtonClick();
    void OnRateButtonClick();
    void OnFreeGameButtonClick();
    void OnSettingsButtonClick();
    // Reads the captions again from their labels' keys, after the language changed.
    void ReadCaptions();
    void OnDailyButtonClick();
    void OnBestRunButtonClick();
    // The next load of the scene starts its run at once instead of showing this menu (play
    // after a finished run, here or on the game-over screen).
    static void startRunOnNextLoad() { startOnNextLoad = true; }
    // The next load (or the one under way, until its first frame) starts a run by itself.
    static bool startsRunOnLoad() { return startOnNextLoad; }

  private:
    void startRun();

    // Set when play is pressed over a spent world: the next load starts its run at once.
    static bool startOnNextLoad;
    // The day's corridor was chosen here (not for the whole launch): PLAY leaves it.
    static bool dailyByButton;
    std::string originalHighScoreText;
    std::string originalGamesPlayedText;
};

}  // namespace tvk
