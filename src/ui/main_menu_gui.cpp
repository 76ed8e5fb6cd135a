#include "ui/main_menu_gui.h"

#include <string>

#include "audio/sounds_manager.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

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

void MainMenuGUI::OnPlayButtonClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
    if (TavrikGameManager* manager = TavrikGameManager::instance.get()) manager->StartGame();
    gameObject().setActive(false);
}

}  // namespace tvk
