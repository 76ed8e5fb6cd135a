#include "player/follow_player.h"

#include "game/smash_feel.h"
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
    Vec3 drawn = ball.drawnPosition() - ball.position();
    // A smash's or a death's shake moves only the picture, never the camera's place.
    if (SmashFeel* feel = SmashFeel::instance.get()) drawn = drawn + feel->shakeOffset();
    gameObject().setDrawOffset(drawn);
}

}  // namespace tvk
