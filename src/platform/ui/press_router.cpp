/*
 * Clicks the button under a press; the result rests on the hit found before the click.
 */
#include "platform/ui/press_router.h"

#include "platform/ui/hit_test.h"
#include "platform/ui/widgets.h"

namespace tvk {

bool UiPressRouter::routePress(float x, float y) {
    PressTarget target = pressTarget(engine_, width_, height_, x, y);
    if (target.button) target.button->click();
    return target.taken();
}

}  // namespace tvk
