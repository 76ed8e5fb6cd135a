#include "player/follow_player.h"

#include "platform/engine/game_object.h"
#include "player/player_controller.h"

namespace tvk {

// No smoothing: the camera is exactly where the ball is, dead or alive.
void FollowPlayer::onFrame() {
    if (PlayerController* player = PlayerController::instance.get())
        gameObject().setPosition(player->gameObject().position() + positionOffset);
}

}  // namespace tvk
