#include "ui/enlarge.h"

#include "platform/engine/engine.h"
#include "ui/move_towards.h"

namespace tvk {

bool stepDilatation(GameObject& object, Vec3 finalSize, float offset, float maxStep) {
    Vec3 scale = object.localScale();
    Vec2 target{finalSize.x + offset, finalSize.y + offset};
    Vec2 next = moveTowards(Vec2{scale.x, scale.y}, target, maxStep);
    object.setLocalScale({next.x, next.y, 0});
    return next.x == target.x;
}

void Enlarge::onCreate() {
    finalSize = gameObject().localScale();
}

void Enlarge::onEnable() {
    gameObject().setLocalScale({0, 0, 0});
}

// Does not wait for its delay: the element's next spawn effect starts one frame from now
// while this one animates through its per-frame step.
Routine Enlarge::startEffect() {
    gameObject().setLocalScale({0, 0, 0});
    reachedMaxDilatation = false;
    setFinished(false);
    setExecuting(true);
    co_await waitFrame();
}

// Only x is tested: both components travel one straight path and land together.
void Enlarge::EffectUpdate() {
    float step = enlargmentVelocity * engine().time().frameDelta;
    if (!reachedMaxDilatation) {
        if (stepDilatation(gameObject(), finalSize, maxDilatationOffset, step))
            reachedMaxDilatation = true;
    } else if (stepDilatation(gameObject(), finalSize, 0, step)) {
        setExecuting(false);
        setFinished(true);
    }
}

}  // namespace tvk
