#include "platform/services/clock.h"

#include <chrono>
#include <ctime>

namespace tvk {

namespace {

int64_t nowUtc() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The zone offset in force at `utc`, daylight saving included.
int64_t offsetAt(int64_t utc) {
    auto t = static_cast<std::time_t>(utc);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;
    // timegm reads the local fields as if they were UTC; the difference is the offset.
    return static_cast<int64_t>(timegm(&local)) - utc;
}

}  // namespace

int64_t SystemClock::utcSeconds() const {
    return nowUtc();
}

int64_t SystemClock::localSeconds() const {
    int64_t utc = nowUtc();
    return utc + offsetAt(utc);
}

int64_t SystemClock::utcOffsetSeconds() const {
    return offsetAt(nowUtc());
}

int64_t SystemClock::utcMicroseconds() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tvk
