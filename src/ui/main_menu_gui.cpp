#include "ui/main_menu_gui.h"

#include <string>

#include "audio/sounds_manager.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"
#include "replay/run_streams.h"
#include "services/ad_networks.h"
#include "services/rate_manager.h"
#include "ui/gui_manager.h"

namespace tvk {

Ref<MainMenuGUI> MainMenuGUI::instance;
bool MainMenuGUI::startOnNextLoad = false;
bool MainMenuGUI::dailyByButton = false;

namespace {
void showIf(const Ref<Button>& button, bool shown) {
    Button* b = button.get();
    if (b && b->gameObject().activeSelf() != shown) b->gameObject().setActive(shown);
}
}  // namespace

// The scene's texts are the captions; the numbers are appended to them every frame.
void MainMenuGUI::onCreate() {
    instance = this;
    if (TextLabel* label = highscoreText.get()) originalHighScoreText = label->text;
    if (TextLabel* label = gamesPlayedText.get()) originalGamesPlayedText = label->text;
}

// The buttons of an action show while it is there. No separator between a caption and its
// number: a space between them belongs to the caption.
void MainMenuGUI::onFrame() {
    showIf(dailyButton, bool(startDailyRun));
    showIf(bestRunButton, watchBestRun && hasBestRun && hasBestRun());
    ScoreHandler* score = ScoreHandler::instance.get();
    if (!score) return;
    if (TextLabel* label = highscoreText.get())
        label->text = originalHighScoreText + std::to_string(score->highScore);
    if (TextLabel* label = gamesPlayedText.get())
        label->text = originalGamesPlayedText + std::to_string(score->numberOfGames);
}

void MainMenuGUI::ReadCaptions() {
    const Localization* loc = engine().services().localization;
    if (!loc) return;
    if (TextLabel* label = highscoreText.get(); label && !label->localizationKey.empty())
        originalHighScoreText = loc->text(label->localizationKey);
    if (TextLabel* label = gamesPlayedText.get(); label && !label->localizationKey.empty())
        originalGamesPlayedText = loc->text(label->localizationKey);
}

void MainMenuGUI::remapRefs(const RefMap& map) {
    highscoreText.remap(map);
    gamesPlayedText.remap(map);
    notice.remap(map);
    dailyButton.remap(map);
    bestRunButton.remap(map);
}

namespace {
void playMenuButtonSound() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
}
}  // namespace

void MainMenuGUI::OnPlayButtonClick() {
    playMenuButtonSound();
    // The shop leads back here without a reload; after a game over the ball is gone, so
    // the run starts in a fresh load of the scene instead of in the spent one.
    TavrikGameManager* manager = TavrikGameManager::instance.get();
    // After DAILY, PLAY is a corridor of the run's own again: a load that built the day's
    // corridor (the menu after a daily run) is left for a fresh one. A launch that plays the
    // day's corridor throughout (--daily) stays on it.
    RunStreams* runs = engine().services().find<RunStreams>();
    bool daily = false;
    if (runs && dailyByButton) {
        dailyByButton = false;
        daily = runs->runMode() == RunMode::daily;
        runs->playNormal();
    }
    if ((manager && manager->runEnded) || daily) {
        startOnNextLoad = true;
        engine().reloadScene();
        return;
    }
    startRun();
}

void MainMenuGUI::onStart() {
    if (!startOnNextLoad) return;
    startOnNextLoad = false;
    startRun();
}

void MainMenuGUI::startRun() {
    if (TavrikGameManager* manager = TavrikGameManager::instance.get()) manager->StartGame();
    gameObject().setActive(false);
}

void MainMenuGUI::OnShopButtonClick() {
    playMenuButtonSound();
    gameObject().setActive(false);
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowShopGUI();
}

// The store page that the rate manager holds, as the rate prompt opens it; the menu's own
// address when there is no rate manager.
void MainMenuGUI::OnRateButtonClick() {
    playMenuButtonSound();
    RateManager* rate = RateManager::instance.get();
    const std::string& url = rate ? rate->androidAppStoreUrl : storeUrl;
    if (engine().tracing()) engine().trace("url", {{"url", url}});
    if (openUrl) openUrl(url);
}

// The day's corridor starts in a fresh load of the scene, whatever this one holds.
void MainMenuGUI::OnDailyButtonClick() {
    playMenuButtonSound();
    if (!startDailyRun) return;
    dailyByButton = true;
    startDailyRun();
}

void MainMenuGUI::OnBestRunButtonClick() {
    playMenuButtonSound();
    if (watchBestRun) watchBestRun();
}

void MainMenuGUI::OnFreeGameButtonClick() {
    playMenuButtonSound();
    if (AdNetworks* ads = AdNetworks::instance.get()) ads->ShowInterstitialOnButtonClick();
    engine().log().debug("Free Game Button Clicked");
}

// The menu stays beneath the card, which takes the presses while it is up.
void MainMenuGUI::OnSettingsButtonClick() {
    playMenuButtonSound();
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowSettingsGUI();
}

}  // namespace tvk
