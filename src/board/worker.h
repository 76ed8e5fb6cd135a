#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "board/prover.h"
#include "board/store.h"

namespace tvk::board {

struct WorkerSettings {
    int64_t leaseSeconds = 60;   // how long a claimed job is this worker's alone
    int maxAttempts = 5;         // claims of one job before it is rejected as unprovable
    int idleMilliseconds = 200;  // the wait when no job is queued or the database is down
};

// Takes queued runs one at a time, plays each replay again and records the outcome.
class Worker {
  public:
    Worker(Store& store, Prover& prover, std::string id, WorkerSettings settings,
           std::function<int64_t()> clock);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Handles one job; false when there was none. Throws StoreUnavailable.
    bool runOnce();
    void start();  // runs jobs on a thread of its own until stop()
    void stop();

    const std::string& id() const { return id_; }

  private:
    Store& store_;
    Prover& prover_;
    std::string id_;
    WorkerSettings settings_;
    std::function<int64_t()> clock_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// The UTC day of a time in seconds since 1970, as YYYY-MM-DD.
std::string utcDay(int64_t seconds);
// True for a real day of the calendar written YYYY-MM-DD.
bool isCalendarDay(const std::string& day);

}  // namespace tvk::board
