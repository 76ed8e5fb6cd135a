#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tvk {

// Keeps a second launch of the game away from the saved data that another launch is
// using. Each launch keeps its counters in memory and writes them back, so two launches on
// one file would undo each other's updates. The lock is taken on the store file itself
// (made empty when missing), so every name that reaches that file, through a symbolic or a
// hard link, meets the same lock. It is held until this object goes or the process ends,
// however it ends; the store must be closed before it goes.
class LaunchLock {
  public:
    enum class Outcome {
        held,         // this launch has the store to itself
        inUse,        // another launch holds it
        unavailable,  // there is no file and none can be made there (a read-only or missing
                      // folder): no store can be written, so nothing can be lost
        refused,      // the file is there but cannot be locked (no access, not a regular
                      // file, no locks on that file system): it must not be played on
    };
    // Null unless held; `why` says what stood in the way otherwise, as one line.
    static std::unique_ptr<LaunchLock> acquire(const std::string& storePath, Outcome& outcome,
                                               std::string* why = nullptr);
    ~LaunchLock();
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

    // The locked file's identity.
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

  private:
    LaunchLock(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}
    int fd_;
    dev_t device_;
    ino_t inode_;
};

}  // namespace tvk
