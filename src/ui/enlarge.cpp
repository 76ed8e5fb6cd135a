#include "ui/enlarge.h"

#include "platform/engine/engine.h"
#include "ui/move_towards.h"

namespace tvk {

namespace {

// Moves the element's (x, y) scale one step toward the resting size plus `offset`, writing 0
// depth. True when x has landed on the target: both components travel one straight path
// and land together.
bool stepDilatation(GameObject& object, Vec3 finalSize, float offset, float maxStep) {
    Vec3 scale = object.localScale();
    Vec2 target{finalSize.x + offset, finalSize.y + offset};
    Vec2 next = moveTowards(Vec2{scale.x, scale.y}, target, maxStep);
    object.setLocalScale({next.x, next.y, 0});
    return next.x == target.x;
}

}  // namespace

void Enlarge::onCreate() {
    finalSize = gameObject().localScale();
}

void Enlarge::onEnable() {
    if (!loop) gameObject().setLocalScale({0, 0, 0});
}

// Does not wait for its delay: the element's next spawn effect starts one frame from now
// while this one animates through its per-frame step.
Routine Enlarge::startEffect() {
    if (!loop) gameObject().setLocalScale({0, 0, 0});
    reachedMaxDilatation = false;
    setFinished(false);
    setExecuting(true);
    co_await waitFrame();
}

// Back at rest a pop-in finishes and a pulse swells again.
void Enlarge::EffectUpdate() {
    float step = enlargmentVelocity * engine().time().frameDelta;
    if (!reachedMaxDilatation) {
        if (stepDilatation(gameObject(), finalSize, maxDilatationOffset, step))
            reachedMaxDilatation = true;
    } else if (stepDilatation(gameObject(), finalSize, 0, step)) {
        if (loop) {
            reachedMaxDilatation = false;
        } else {
            setExecuting(false);
            setFinished(true);
        }
    }
}

}  // namespace tvk
