/*
 * Takes queued runs from the store, has the prover replay them and writes back a verdict. runOnce
 * does one job from claim to outcome, and start repeats it on a thread until stop. The day helpers
 * format and check the dates that outcomes carry.
 */
#include "board/worker.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

namespace tvk::board {

// For example, 86400 gives "1970-01-02"; tm counts years from 1900 and months from 0.
std::string utcDay(int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    return buffer;
}

bool isCalendarDay(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    // With the shape and digits checked first, stoi below cannot throw.
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (day[i] < '0' || day[i] > '9') return false;
    const int year = std::stoi(day.substr(0, 4));
    const int month = std::stoi(day.substr(5, 2));
    const int d = std::stoi(day.substr(8, 2));
    if (year < 2000 || month < 1 || month > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 2024-02-29 passes as 28 + 1, while 2100-02-29 fails because 2100 divides by 100 but not by
    // 400.
    return d <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The store and prover are held by reference and must outlive the worker.
Worker::Worker(Store& store, Prover& prover, std::string id, WorkerSettings settings,
               std::function<int64_t()> clock)
    : store_(store),
      prover_(prover),
      id_(std::move(id)),
      settings_(settings),
      clock_(std::move(clock)) {}

Worker::~Worker() {
    stop();
}

// If the prover or store throws, the job stays claimed until its lease ends and can then be
// claimed again.
bool Worker::runOnce() {
    const int64_t now = clock_();
    std::optional<Job> job = store_.claimJob(id_, now, settings_.leaseSeconds);
    if (!job) return false;
    JobOutcome outcome;
    // The count includes this claim, so with a limit of 5 the sixth claim rejects the run without
    // playing it.
    if (job->attempts > settings_.maxAttempts) {
        // Each earlier claim ended without an outcome (its worker died or failed on it).
        outcome.reason = "the replay could not be proved";
    } else {
        const ProverVerdict verdict = prover_.prove(job->replay);
        outcome.mode = verdict.mode;
        outcome.distance = verdict.distance;
        outcome.score = verdict.score;
        if (verdict.kind != ProverVerdict::Kind::Valid) {
            outcome.reason =
                verdict.reason.empty() ? "the replay does not prove its result" : verdict.reason;
        } else if (verdict.mode == "daily") {
            if (isCalendarDay(verdict.date)) {
                outcome.verified = true;
                outcome.date = verdict.date;
            } else {
                outcome.reason = "the daily run names no valid day";
            }
        } else {
            outcome.verified = true;
            if (outcome.mode.empty()) outcome.mode = "normal";
            outcome.date = utcDay(now);
        }
    }
    store_.finishJob(job->run, id_, outcome);
    return true;
}

void Worker::start() {
    // A second start while running does nothing, so thread_ is not overwritten while joinable.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] {
        while (running_) {
            bool worked = false;
            try {
                worked = runOnce();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "tavrik-board: worker %s: %s\n", id_.c_str(), e.what());
            }
            if (!worked) {
                // Sleeps in short slices so that stop is noticed within about 20 ms, not after the
                // whole wait.
                for (int waited = 0; running_ && waited < settings_.idleMilliseconds; waited += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    });
}

// Waits for a job in progress to finish, and may be called again or without a start.
void Worker::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

}  // namespace tvk::board
