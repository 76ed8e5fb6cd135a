// The phone's motor in the browser, under node with a stand-in navigator.vibrate that records
// what it is asked.
#include <emscripten.h>
#include <gtest/gtest.h>

#include "platform/services/page_vibration.h"

namespace tvk {
namespace {

// clang-format off
EM_JS(void, installVibration, (), {
    globalThis.tavrikVibrated = [];
    globalThis.navigator = {vibrate: function(ms) { globalThis.tavrikVibrated.push(ms); return true; }};
});
EM_JS(void, installRefusingVibration, (), {
    globalThis.navigator = {vibrate: function() { throw new Error("not allowed"); }};
});
EM_JS(void, removeNavigator, (), { delete globalThis.navigator; });
EM_JS(int, vibratedCount, (), { return globalThis.tavrikVibrated.length; });
EM_JS(int, vibratedAt, (int i), { return globalThis.tavrikVibrated[i]; });
// clang-format on

TEST(PageVibration, APulseIsTheMotorForItsLengthAndNothingElseThrows) {
    PageVibration vibration;
    installVibration();
    vibration.pulse({40, 0.7f});
    vibration.pulse({12, 0.3f});
    vibration.pulse({0, 1.f});   // nothing to feel: not asked
    vibration.pulse({30, 0.f});  // nor this
    ASSERT_EQ(vibratedCount(), 2);
    EXPECT_EQ(vibratedAt(0), 40);
    EXPECT_EQ(vibratedAt(1), 12);

    // A browser without the motor, or one that refuses it, leaves the game playing.
    removeNavigator();
    vibration.pulse({40, 1.f});
    installRefusingVibration();
    vibration.pulse({40, 1.f});
    removeNavigator();
}

}  // namespace
}  // namespace tvk
