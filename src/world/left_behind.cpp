/*
 * Compares x positions every frame and destroys the object once it trails the ball too far.
 */
#include "world/left_behind.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "player/player_controller.h"

namespace tvk {

void LeftBehind::onFrame() {
    PlayerController* player = PlayerController::instance.get();
    if (!player) return;
    // With the ball at x 100 and distanceBehind 15, an object at 84 goes and one at exactly 85
    // stays.
    if (gameObject().position().x < player->gameObject().position().x - distanceBehind)
        engine().destroy(&gameObject());
}

}  // namespace tvk
