#include "world/ring_effect.h"

#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "player/player_controller.h"

namespace tvk {

namespace {
// The run distance when the ring is made; without a ball there is none to measure.
bool runDistanceAtLeast(float threshold) {
    PlayerController* player = PlayerController::instance.get();
    if (!player) return false;
    float distance = player->gameObject().position().x / float(player->distanceDivider);
    return !(distance < threshold);
}
}  // namespace

void RingEffect::onStart() {
    current = engine().random().range(0, effects);
    switch (current) {
        case 1:
            RandomRotation();
            break;
        case 2:
            UpperMovement();
            break;
        case 3:
            FrontalMovement();
            break;
        default:
            break;
    }
}

void RingEffect::RandomRotation() {
    if (!runDistanceAtLeast(40)) return;
    int k = engine().random().range(0, 11);
    Vec3 angles = gameObject().eulerAngles();
    angles.x = lerpAngle(-25.f, 25.f, float(k) / 10.f);
    gameObject().setEulerAngles(angles);
}

void RingEffect::UpperMovement() {
    if (!runDistanceAtLeast(80)) return;
    startRoutine(movementRoutine({0, 1, 0}));
}

void RingEffect::FrontalMovement() {
    if (!runDistanceAtLeast(120)) return;
    startRoutine(movementRoutine({1, 0, 0}));
}

// Swings 3 units either side of where the ring was made, 1.5 s a leg, each leg ending
// exactly on its end point because the blend clamps.
Routine RingEffect::movementRoutine(Vec3 direction) {
    mod = direction;
    Vec3 start = gameObject().position();
    target1 = start + mod * 3.f;
    target2 = start - mod * 3.f;
    lerperTime = 1.5f;
    lerper = 0;
    for (;;) {
        while (lerper <= 1) {
            lerper += engine().time().deltaTime() / lerperTime;
            co_await waitEndOfFrame();
            gameObject().setPosition(lerp(target2, target1, lerper));
        }
        lerper = 0;
        while (lerper <= 1) {
            lerper += engine().time().deltaTime() / lerperTime;
            co_await waitEndOfFrame();
            gameObject().setPosition(lerp(target1, target2, lerper));
        }
        lerper = 0;
    }
}

}  // namespace tvk
