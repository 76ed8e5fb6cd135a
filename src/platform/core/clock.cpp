#include "platform/core/clock.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <time.h>
#include <unistd.h>
#endif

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

namespace {

// The fallback: set while the program's statics are made, before main.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The process's start in seconds since boot, from field 22 of /proc/self/stat; < 0 unknown.
double processStartSinceBoot() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold spaces and parentheses: count from its end.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            long ticks = sysconf(_SC_CLK_TCK);
            if (ticks <= 0) return -1;
            return double(std::stoull(field)) / double(ticks);
        }
    }
    return -1;
}
#endif

}  // namespace

double secondsSinceProcessStart() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const double started = processStartSinceBoot();
    timespec now{};
    if (started >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        double since = double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - started;
        if (since >= 0) return since;
    }
#endif
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_programStart).count();
}

}  // namespace tvk
