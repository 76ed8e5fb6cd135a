#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/random.h"

namespace tvk {

// Which corridor a run plays: one of its own, or the day's, the same for every player.
enum class RunMode { normal, daily };
const char* runModeName(RunMode mode);  // "normal" or "daily"

// Days since 1970-01-01 of a "YYYY-MM-DD" date; nothing when it is no real date.
std::optional<int64_t> daysFromDate(std::string_view date);
std::string dateFromDays(int64_t days);
// The UTC date of an instant, "YYYY-MM-DD".
std::string utcDate(int64_t utcSeconds);
// The seed of a day's corridor: a function of the date alone, so every launch and every
// build plays the same corridor that day. `date` must be a valid "YYYY-MM-DD".
uint64_t dailySeed(std::string_view date);

// The launch's random numbers and the streams drawn from them. Each run gets a stream of its
// own, seeded when its corridor is built: from the launch's numbers, or from the day in the
// daily corridor. Whatever must not shape a run draws from the side stream, so an ad, a pause
// or a screen shown never moves a run's draws.
class RunStreams {
  public:
    // `run` is the engine's run stream; it is reseeded at every run.
    RunStreams(uint64_t launchSeed, Random& run);

    Random& side() { return side_; }

    // The corridor of the next run: the daily one (of `date`, or of the UTC day the run
    // begins when `date` is empty) or a fresh one of its own.
    void playDaily(std::string date = {}) {
        nextMode_ = RunMode::daily;
        fixedDate_ = std::move(date);
    }
    void playNormal() { nextMode_ = RunMode::normal; }
    // The next run only (a replay watched in the game) takes this seed, mode and date; the
    // runs after it play as before.
    void replayNext(uint64_t seed, RunMode mode, std::string date) {
        replay_ = true;
        replaySeed_ = seed;
        replayMode_ = mode;
        replayDate_ = std::move(date);
    }
    RunMode nextMode() const { return nextMode_; }

    // A run's corridor is about to be built, at `utcSeconds`: the run stream takes its seed.
    // A run begun before midnight UTC belongs to the day it began.
    void beginRun(int64_t utcSeconds);

    // The run begun last.
    uint64_t runSeed() const { return runSeed_; }
    RunMode runMode() const { return runMode_; }
    const std::string& runDate() const { return runDate_; }  // empty unless daily
    // Runs begun since launch.
    uint64_t runsBegun() const { return runsBegun_; }

  private:
    SeededRandom launch_;
    SeededRandom side_;
    Random& run_;
    RunMode nextMode_ = RunMode::normal;
    std::string fixedDate_;
    uint64_t runSeed_ = 0;
    RunMode runMode_ = RunMode::normal;
    std::string runDate_;
    uint64_t runsBegun_ = 0;
    bool replay_ = false;
    uint64_t replaySeed_ = 0;
    RunMode replayMode_ = RunMode::normal;
    std::string replayDate_;
};

}  // namespace tvk
