/*
 * Turns the pointer's movement into a scroll speed: while it is held, each frame's change of x
 * replaces the decayed speed, and after release decay alone runs it down, for example 10, 7, 0.
 */
#include "shop/scroll_handler.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace tvk {

Ref<ScrollHandler> ScrollHandler::instance;

// nearbyint rounds in the default mode, to nearest with halves to even: 4.5 gives 4.
float ScrollHandler::decay(float power) {
    if (power > 0) {
        power -= 3;
        if (std::nearbyint(power) < 5) return 0;
    } else if (power < 0) {
        power += 3;
        if (std::nearbyint(power) > -5) return 0;
    }
    return power;
}

void ScrollHandler::onFrame() {
    scrollPower = decay(scrollPower);
    const Pointer& pointer = engine().input().pointer();
    if (!pointer.held) {
        isScrolling = false;
        return;
    }
    float x = pointer.x;
    if (isScrolling) {
        positionVariation = x - previousMousePosition;
        scrollPower = positionVariation;
    }
    // The first held frame only records x, so a new touch causes no jump.
    previousMousePosition = x;
    isScrolling = true;
}

}  // namespace tvk
