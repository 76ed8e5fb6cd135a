/*
 * Picks the seed each run's random stream starts from, and does the calendar arithmetic behind the
 * daily seed. beginRun settles mode, date and seed from a pending replay, the day's date or the
 * launch's numbers, then reseeds the engine's run stream. After construction only normal runs
 * advance launch_, so daily and replayed runs leave the seeds of later normal runs unchanged.
 */
#include "replay/run_streams.h"

#include <cstdio>

namespace tvk {

namespace {
// Seeds stay below 2^53, so that any reader of a JSON number keeps them exact.
constexpr uint64_t kSeedMask = (uint64_t(1) << 53) - 1;

uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The first draw needs its own statement: within one expression the order of the two calls would
// be unspecified, and so would the seed.
uint64_t draw64(SeededRandom& r) {
    uint64_t hi = r.next();
    return (hi << 32) | r.next();
}

// Proleptic Gregorian calendar, counted in days from 1970-01-01.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March, so the leap day falls last: 1970-01-01 counts as month 10 of 1969,
    // sums to 719468 and returns 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

unsigned daysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}
}  // namespace

const char* runModeName(RunMode mode) {
    return mode == RunMode::daily ? "daily" : "normal";
}

std::optional<int64_t> daysFromDate(std::string_view date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    auto number = [&](size_t from, size_t count) -> std::optional<unsigned> {
        unsigned v = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (date[i] < '0' || date[i] > '9') return std::nullopt;
            v = v * 10 + unsigned(date[i] - '0');
        }
        return v;
    };
    auto y = number(0, 4);
    auto m = number(5, 2);
    auto d = number(8, 2);
    // Tested left to right, so daysInMonth only sees months 1 to 12 and its table index stays in
    // range. 2023-02-29 is refused here.
    if (!y || !m || !d || *y < 1970 || *m < 1 || *m > 12 || *d < 1 || *d > daysInMonth(*y, *m))
        return std::nullopt;
    return daysFromCivil(*y, *m, *d);
}

std::string dateFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    // The last term matters on an era's final day: 146096 gives 145999 / 365 = 399, where 146000
    // would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", (long long)(y + (m <= 2)), m, d);
    return text;
}

std::string utcDate(int64_t utcSeconds) {
    // Rounds down before 1970 too: second -1 belongs to day -1, not day 0.
    int64_t days = utcSeconds >= 0 ? utcSeconds / 86400 : -((-utcSeconds + 86399) / 86400);
    return dateFromDays(days);
}

uint64_t dailySeed(std::string_view date) {
    // Days since 1970, stirred: neighbouring days get unrelated corridors.
    return splitMix(uint64_t(daysFromDate(date).value_or(0)) ^ 0x7A5D0A11C0DDull) & kSeedMask;
}

RunStreams::RunStreams(uint64_t launchSeed, Random& run) : launch_(launchSeed), run_(run) {
    // Uses up launch_'s first two draws; seeding later would change the normal runs' seeds.
    side_.seed(draw64(launch_));
}

void RunStreams::beginRun(int64_t utcSeconds) {
    runMode_ = nextMode_;
    if (replay_) {
        // Drawn from nothing of the launch's: the runs after it meet the corridors they would.
        replay_ = false;
        // nextMode_ and fixedDate_ stay untouched, so the earlier choice holds again for the
        // following run.
        runMode_ = replayMode_;
        runDate_ = replayDate_;
        runSeed_ = replaySeed_;
    } else if (runMode_ == RunMode::daily) {
        runDate_ = fixedDate_.empty() ? utcDate(utcSeconds) : fixedDate_;
        runSeed_ = dailySeed(runDate_);
    } else {
        runDate_.clear();
        runSeed_ = draw64(launch_) & kSeedMask;
    }
    ++runsBegun_;
    run_.seed(runSeed_);
}

}  // namespace tvk
