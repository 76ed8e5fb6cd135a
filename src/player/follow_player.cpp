#include "player/follow_player.h"

#include "platform/engine/game_object.h"
#include "player/player_controller.h"

namespace tvk {

// No smoothing: the camera is exactly where the ball is, dead or alive. It is drawn from
// where the ball is drawn, so a ball shown between two steps stays still in the view.
void FollowPlayer::onFrame() {
    PlayerController* player = PlayerController::instance.get();
    if (!player) return;
    const GameObject& ball = player->gameObject();
    gameObject().setPosition(ball.position() + positionOffset);
    gameObject().setDrawOffset(ball.drawnPosition() - ball.position());
}

}  // namespace tvk
