#pragma once

#include <memory>
#include <string>

namespace tvk {

// Keeps a second launch of the game away from the saved data that another launch is
// using. Each launch keeps its counters in memory and writes them back, so two launches on
// one file would undo each other's updates. The lock is "<store>.lock" beside the store,
// held until this object goes or the process ends, however it ends.
class LaunchLock {
  public:
    enum class Outcome {
        held,         // this launch has the store to itself
        inUse,        // another launch holds it
        unavailable,  // no lock can be taken there (a read-only folder): the store will not
                      // be written either, so nothing can be lost
    };
    // Null unless held; `why` says what stood in the way otherwise.
    static std::unique_ptr<LaunchLock> acquire(const std::string& storePath, Outcome& outcome,
                                               std::string* why = nullptr);
    ~LaunchLock();
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

    // The lock file beside a store.
    static std::string lockPath(const std::string& storePath);

  private:
    explicit LaunchLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace tvk
