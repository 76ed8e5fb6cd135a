/*
 * Moves the scale a step per frame toward one of two targets, the resting size plus the offset or
 * the resting size itself. Reaching one flips reachedMaxDilatation, which picks the other for the
 * next frame.
 */
#include "ui/pulsate.h"

#include "platform/engine/engine.h"
#include "ui/enlarge.h"

namespace tvk {

void Pulsate::onCreate() {
    finalSize = gameObject().localScale();
}

Routine Pulsate::startEffect() {
    reachedMaxDilatation = false;
    setFinished(false);
    setExecuting(true);
    co_await waitFrame();
}

// Back at rest it swells again instead of finishing.
void Pulsate::EffectUpdate() {
    float step = enlargmentVelocity * engine().time().frameDelta;
    if (!reachedMaxDilatation) {
        if (stepDilatation(gameObject(), finalSize, maxDilatationOffset, step))
            reachedMaxDilatation = true;
    } else if (stepDilatation(gameObject(), finalSize, 0, step)) {
        reachedMaxDilatation = false;
    }
}

}  // namespace tvk
