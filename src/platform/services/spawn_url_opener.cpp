/*
 * Starts a helper program with a checked address or folder as its argument and turns its exit
 * status into an answer. spawn() records each started child in children_; poll() reaps the ended
 * ones and moves their callbacks into answers_, which it delivers last. Refusals and failed starts
 * go through the same answers_, so callbacks run only if poll() keeps being called.
 */
#include "platform/services/spawn_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/core/log.h"

extern char** environ;

namespace tvk {

SpawnUrlOpener::~SpawnUrlOpener() {
    // The browser outlives us; only the helper's exit status is collected, without waiting.
    // Nobody is left to hear the answers.
    answers_ = {};
    // Must come before poll(): add() drops empty callbacks, so the final round reaps without
    // calling anyone.
    for (Child& c : children_)
        c.done = nullptr;
    poll();
}

bool SpawnUrlOpener::open(const std::string& url, Done done) {
    if (!isOpenableUrl(url)) {
        log_.error("open url: refused, not a web address: " + loggableUrl(url));
        return refuse(done);
    }
    return spawn(url, done);
}

bool SpawnUrlOpener::openFolder(const std::string& path, Done done) {
    if (!isOpenableFolder(path)) {
        log_.error("open folder: refused, not a folder: " + loggableUrl(path));
        return refuse(done);
    }
    return spawn(path, done);
}

bool SpawnUrlOpener::refuse(Done& done) {
    return answers_.add(done, false);
}

bool SpawnUrlOpener::spawn(const std::string& text, Done& done) {
    std::string program = program_;
    std::string argument = text;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.error("open url: cannot start " + program_ + ": " + std::strerror(rc));
        return refuse(done);
    }
    children_.push_back({pid, std::move(done)});
    return true;
}

// The answers are collected first and given after: an answer may open something again.
void SpawnUrlOpener::poll() {
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        pid_t r = waitpid(children_[i].pid, &status, WNOHANG);
        // Zero means the child is still running, and an interrupted call is tried again at the
        // next poll. Other errors fall through and are answered as not opened.
        if (r == 0 || (r < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        bool opened = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            log_.error("open url: " + program_ + " failed with status " +
                       std::to_string(WEXITSTATUS(status)));
        } else if (r > 0 && WIFSIGNALED(status)) {
            log_.error("open url: " + program_ + " was stopped by signal " +
                       std::to_string(WTERMSIG(status)));
        }
        answers_.add(children_[i].done, opened);
        // The last child fills the gap, and i stays put so that it is checked too.
        children_[i] = std::move(children_.back());
        children_.pop_back();
    }
    answers_.deliver();
}

}  // namespace tvk
