#include "ui/main_menu_gui.h"

#include <string>

#include "audio/sounds_manager.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/log.h"
#include "platform/ui/widgets.h"
#include "services/ad_networks.h"
#include "ui/gui_manager.h"

namespace tvk {

Ref<MainMenuGUI> MainMenuGUI::instance;

// The scene's texts are the captions; the numbers are appended to them every frame.
void MainMenuGUI::onCreate() {
    instance = this;
    if (TextLabel* label = highscoreText.get()) originalHighScoreText = label->text;
    if (TextLabel* label = gamesPlayedText.get()) originalGamesPlayedText = label->text;
}

// No separator: a space between caption and number belongs to the caption.
void MainMenuGUI::onFrame() {
    ScoreHandler* score = ScoreHandler::instance.get();
    if (!score) return;
    if (TextLabel* label = highscoreText.get())
        label->text = originalHighScoreText + std::to_string(score->highScore);
    if (TextLabel* label = gamesPlayedText.get())
        label->text = originalGamesPlayedText + std::to_string(score->numberOfGames);
}

void MainMenuGUI::remapRefs(const RefMap& map) {
    highscoreText.remap(map);
    gamesPlayedText.remap(map);
}

namespace {
void playMenuButtonSound() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
}
}  // namespace

void MainMenuGUI::OnPlayButtonClick() {
    playMenuButtonSound();
    if (TavrikGameManager* manager = TavrikGameManager::instance.get()) manager->StartGame();
    gameObject().setActive(false);
}

void MainMenuGUI::OnShopButtonClick() {
    playMenuButtonSound();
    gameObject().setActive(false);
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowShopGUI();
}

// The store page, as the rate prompt opens it.
void MainMenuGUI::OnRateButtonClick() {
    playMenuButtonSound();
    if (engine().tracing()) engine().trace("url", {{"url", storeUrl}});
    if (openUrl) openUrl(storeUrl);
}

void MainMenuGUI::OnFreeGameButtonClick() {
    playMenuButtonSound();
    if (AdNetworks* ads = AdNetworks::instance.get()) ads->ShowInterstitialOnButtonClick();
    engine().log().debug("Free Game Button Clicked");
}

}  // namespace tvk
