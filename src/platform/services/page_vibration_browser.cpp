#include "platform/services/page_vibration.h"

#include <emscripten.h>

namespace tvk {
namespace {

// A browser may refuse (no touch on the page yet, or the player turned it off): that pulse is
// simply not felt.
// clang-format off
EM_JS(void, vibrate, (double milliseconds), {
    if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return;
    try {
        navigator.vibrate(milliseconds);
    } catch (e) {}
});
// clang-format on

}  // namespace

void PageVibration::pulse(const HapticPulse& p) {
    if (p.milliseconds == 0 || p.strength <= 0.f) return;
    vibrate(double(p.milliseconds));
}

}  // namespace tvk
