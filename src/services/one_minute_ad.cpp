#include "services/one_minute_ad.h"

#include <charconv>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/services/clock.h"
#include "platform/services/log.h"
#include "services/stored_date.h"

namespace tvk {

namespace {

std::string shortest(double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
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
