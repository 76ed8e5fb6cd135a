/*
 * Clicks the button a press lands on and reports whether the screens took the press.
 */
#include "platform/ui/press_router.h"

#include "platform/ui/hit_test.h"
#include "platform/ui/widgets.h"

namespace tvk {

bool UiPressRouter::routePress(float x, float y, uint64_t framesDrawn) {
    PressTarget target = pressTarget(engine_, width_, height_, x, y, framesDrawn);
    if (target.button) target.button->click();
    return target.taken();
}

}  // namespace tvk
