/*
 * Passes gameplay events on to the score, the point popup and the game manager through their
 * static instances, skipping whichever is absent. Death turns the distance travelled into score
 * and then starts the game-over sequence, at most once in the life of this component, because
 * nothing clears its dead flag.
 */
#include "game/game_events_collection.h"

#include <cmath>
#include <limits>

#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "player/player_controller.h"
#include "ui/increase_text.h"

namespace tvk {

Ref<GameEventsCollection> GameEventsCollection::instance;

namespace {
// Truncates toward zero; a quotient beyond the int range (or a zero divider) saturates
// instead of being an undefined conversion.
int truncateDistance(float distance) {
    // A zero position over a zero divider gives NaN, which fails both range checks below and would
    // reach the cast.
    if (std::isnan(distance)) return 0;
    double t = std::trunc(double(distance));
    if (t >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}
}  // namespace

void GameEventsCollection::onCreate() {
    instance = this;
}

void GameEventsCollection::StartGame() {
    GameStarted = true;
}

void GameEventsCollection::IncreasePoint(int val) {
    if (IncreaseText* popup = IncreaseText::instance.get()) popup->ActivateEffect(val);
    if (ScoreHandler* score = ScoreHandler::instance.get()) score->increaseSpecialPoints(val);
}

void GameEventsCollection::IncreaseScore(int val) {
    if (ScoreHandler* score = ScoreHandler::instance.get()) score->increaseScore(val);
}

void GameEventsCollection::Death() {
    if (dead) return;
    PlayerController* player = PlayerController::instance.get();
    ScoreHandler* score = ScoreHandler::instance.get();
    // Without a player or a score handler the distance bonus is dropped, but the run still ends.
    // At x = 57 with a divider of 10, 5.7 becomes 5 points.
    if (player && score) {
        float distance = player->gameObject().position().x / float(player->distanceDivider);
        score->increaseScore(truncateDistance(distance));
    }
    dead = true;
    if (TavrikGameManager* manager = TavrikGameManager::instance.get()) manager->GameOver(1);
}

}  // namespace tvk
