/*
 * Starts a helper program for each accepted address or folder and returns without waiting for it.
 * Both entry points check their input first, then share spawn(), which stores the child's process
 * id. poll() later collects exit statuses, so a true result means only that the helper started.
 */
#include "platform/services/spawn_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/services/log.h"

extern char** environ;

namespace tvk {

SpawnUrlOpener::~SpawnUrlOpener() {
    // The browser outlives us; only the helper's exit status is collected, without waiting.
    poll();
}

bool SpawnUrlOpener::open(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log_.error("open url: refused, not a web address: " + loggableUrl(url));
        return false;
    }
    return spawn(url);
}

bool SpawnUrlOpener::openFolder(const std::string& path) {
    if (!isOpenableFolder(path)) {
        log_.error("open folder: refused, not a folder: " + loggableUrl(path));
        return false;
    }
    return spawn(path);
}

bool SpawnUrlOpener::spawn(const std::string& text) {
    std::string program = program_;
    std::string argument = text;
    // argv takes mutable char pointers, hence the local string copies.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The result is itself the error number; errno is not used for it.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.error("open url: cannot start " + program_ + ": " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void SpawnUrlOpener::poll() {
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        pid_t r = waitpid(children_[i], &status, WNOHANG);
        // Still running or interrupted: keep it for the next poll. Any other error drops the
        // entry.
        if (r == 0 || (r < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        if (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            log_.error("open url: " + program_ + " failed with status " +
                       std::to_string(WEXITSTATUS(status)));
        }
        // The last entry fills the gap and `i` stays put, so the moved one is checked next.
        children_[i] = children_.back();
        children_.pop_back();
    }
}

}  // namespace tvk
