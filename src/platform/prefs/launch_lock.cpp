#include "platform/prefs/launch_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/owner_only.h"

namespace fs = std::filesystem;

namespace tvk {

// flock, not fcntl: SQLite's own locks on the file are fcntl locks, which any close of the
// file in this process would drop; a flock belongs to this descriptor alone and the two
// kinds do not meet.
std::unique_ptr<LaunchLock> LaunchLock::acquire(const std::string& storePath, Outcome& outcome,
                                                std::string* why) {
    const std::string shown = shownValue(storePath);
    auto stop = [&](Outcome o, std::string reason) {
        outcome = o;
        if (why) *why = std::move(reason);
        return nullptr;
    };
    std::error_code ec;
    owner_only::createFolders(fs::absolute(storePath, ec).parent_path(), ec);
    // Not inherited by what the game starts (a browser for a link), which would otherwise
    // keep holding it after the game has gone. O_NONBLOCK: a pipe at the path must not hold
    // the game before it can say so.
    int fd = ::open(storePath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        int err = errno;
        struct stat there {};
        if (::stat(storePath.c_str(), &there) != 0)
            return stop(Outcome::unavailable, "cannot make " + shown + ": " + std::strerror(err));
        return stop(Outcome::refused,
                    "cannot lock the saved data in " + shown + ": " + std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return stop(Outcome::refused,
                    "cannot use " + shown + " for saved data: it is not a regular file");
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return stop(Outcome::inUse, shown + " is held by another launch");
        return stop(Outcome::refused,
                    "cannot lock the saved data in " + shown + ": " + std::strerror(err));
    }
    outcome = Outcome::held;
    return std::unique_ptr<LaunchLock>(new LaunchLock(fd, st.st_dev, st.st_ino));
}

LaunchLock::~LaunchLock() {
    ::close(fd_);
}

}  // namespace tvk
