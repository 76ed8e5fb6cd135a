#include "scene/start_gate.h"

#include "platform/engine/game_object.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"

namespace tvk {

void HoldUntilRunStarts::onCreate() {
    if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->setKinematic(true);
}

void HoldUntilRunStarts::onPhysicsStep() {
    // Runs after the controller in the same step (it is added later), so the ball is free
    // in the very step that fires the first hook.
    PlayerController* pc = PlayerController::instance.get();
    if (!pc || !pc->gameStart) return;
    if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->setKinematic(false);
    setEnabled(false);
}

}  // namespace tvk
