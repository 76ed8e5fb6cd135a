/*
 * Takes an exclusive flock on a file beside the store and ties it to the life of a LaunchLock.
 * acquire hands the locked descriptor to the object, whose destructor closes it and so frees the
 * lock. The file stays on disk afterwards; its mere presence does not mean the store is in use.
 */
#include "platform/prefs/launch_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tvk {

// Made absolute and normalized so that different spellings of a path meet at one lock: "/a/b/../s"
// gives "/a/s.lock". Symlinks are not resolved.
std::string LaunchLock::lockPath(const std::string& storePath) {
    std::error_code ec;
    fs::path file = fs::absolute(storePath, ec).lexically_normal();
    if (ec) file = storePath;
    return file.string() + ".lock";
}

std::unique_ptr<LaunchLock> LaunchLock::acquire(const std::string& storePath, Outcome& outcome,
                                                std::string* why) {
    const std::string path = lockPath(storePath);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Not inherited by what the game starts (a browser for a link), which would otherwise
    // keep holding it after the game has gone.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // flock needs no write access, so a lock file that already exists can still serve when opened
    // read-only.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        outcome = Outcome::unavailable;
        if (why) *why = "cannot lock " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    int rc;
    do {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK; only an interrupted
        // call is retried.
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first because close may change errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            outcome = Outcome::inUse;
            if (why) *why = path + " is held by another launch";
        } else {
            outcome = Outcome::unavailable;
            if (why) *why = "cannot lock " + path + ": " + std::strerror(err);
        }
        return nullptr;
    }
    outcome = Outcome::held;
    return std::unique_ptr<LaunchLock>(new LaunchLock(fd));
}

LaunchLock::~LaunchLock() {
    ::close(fd_);
}

}  // namespace tvk
