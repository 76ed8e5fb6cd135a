#include "services/one_minute_ad.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "services/stored_date.h"

namespace tvk {

namespace {

std::string shortest(double v) {
    char buf[32];
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
#else
    // The browser build's C++ library has no floating-point to_chars: the fewest digits
    // that read back as the same number.
    for (int digits = 1; digits <= 17; ++digits) {
        int n = std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (n <= 0 || size_t(n) >= sizeof buf) break;
        if (std::strtod(buf, nullptr) == v || digits == 17) return std::string(buf, size_t(n));
    }
    return "?";
#endif
}

}  // namespace

// Unparsable text counts as no yes given; a clock set back gives a negative wait, which
// answers no until 60 seconds have passed from the stored moment.
bool OneMinuteAd::showAd() {
    Engine& e = engine();
    const Clock& clock = *e.services().clock;
    int64_t now = stored_date::nowUtcTicks(clock);
    std::optional<int64_t> last =
        stored_date::parse(e.prefs().getString(kLastYesKey), clock.utcOffsetSeconds());
    if (last) {
        double seconds = double(now - *last) / double(stored_date::kTicksPerSecond);
        e.log().debug("Second passed= " + shortest(seconds));
        if (seconds <= 60) return false;
    }
    e.prefs().setString(kLastYesKey, stored_date::format(now));
    return true;
}

}  // namespace tvk
