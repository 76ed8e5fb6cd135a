#include "ui/game_over_gui.h"

#include <string>

#include "game/score_handler.h"
#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"

namespace tvk {

Ref<GameOverGUI> GameOverGUI::instance;

void GameOverGUI::onCreate() {
    instance = this;
}

// Read every frame, so a reward added while the screen shows appears on the next frame.
void GameOverGUI::onFrame() {
    ScoreHandler* score = ScoreHandler::instance.get();
    if (!score) return;
    if (TextLabel* label = scoreText.get()) label->text = std::to_string(score->score);
    if (TextLabel* label = highScoreText.get()) label->text = std::to_string(score->highScore);
    if (TextLabel* label = diamondText.get()) label->text = std::to_string(score->specialPoints);
}

void GameOverGUI::remapRefs(const RefMap& map) {
    scoreText.remap(map);
    highScoreText.remap(map);
    diamondText.remap(map);
    GetCoinButton.remap(map);
}

// A new run is a fresh scene: the reload brings everything back to the main menu.
void GameOverGUI::OnPlayButtonClick() {
    engine().reloadScene();
}

void GameOverGUI::Deactivate() {
    gameObject().setActive(false);
}

}  // namespace tvk
