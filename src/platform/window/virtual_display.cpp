/*
 * Supplies an X display to draw on: the one DISPLAY already names, or an Xvfb child forked here.
 * The child reports the number it took through a pipe, and start() puts that in DISPLAY, so it has
 * to run before anything that opens a display. The returned object owns the child: a positive pid_
 * marks a server for the destructor to stop, while a borrowed display leaves pid_ at -1 and is not
 * touched.
 */
#include "platform/window/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tvk {

namespace {

// Waits as well as signals, so no zombie is left. The exit status lets start() tell a failed exec
// from a silent server.
int stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::start(int width, int height, std::string* error) {
    std::unique_ptr<VirtualDisplay> d(new VirtualDisplay());
    if (const char* existing = std::getenv("DISPLAY"); existing && existing[0]) {
        d->name_ = existing;
        return d;
    }
    // The server picks a free display number itself and writes it to this pipe, so two
    // tests starting at once never race for the same number.
    int fds[2];
    if (pipe(fds) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // Only the read end closes on exec; the server inherits the write end under the number given
    // to -displayfd.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd = std::to_string(fds[1]);
    std::string screen =
        std::to_string(std::max(width, 1)) + "x" + std::to_string(std::max(height, 1)) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen",  "0",
                                     screen, "-nolisten",  "tcp", "-noreset", "-nocursor"};
    // These pointers lead into args, which must stay unchanged until the exec.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The server goes when we go, crash or not: it must never outlive the test that made it.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        int e = errno;
        close(fds[0]);
        close(fds[1]);
        if (error) *error = std::string("fork: ") + std::strerror(e);
        return nullptr;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come; a changed parent id
        // shows it.
        if (getppid() != parent) _exit(1);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // With this copy left open, a dead server would never show as end of file below.
    close(fds[1]);

    std::string number;
    bool done = false;
    while (!done) {
        pollfd p{fds[0], POLLIN, 0};
        // Ten seconds for each byte, not for the whole number.
        if (poll(&p, 1, 10000) <= 0) break;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n <= 0) break;
        if (c == '\n') {
            done = true;
        } else if (c >= '0' && c <= '9') {
            number += c;
        }
    }
    close(fds[0]);
    if (!done || number.empty()) {
        int status = stop(pid);
        bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
        if (error) *error = missing ? "cannot run Xvfb" : "Xvfb did not report a display";
        return nullptr;
    }
    d->pid_ = pid;
    d->name_ = ":" + number;
    setenv("DISPLAY", d->name_.c_str(), 1);
    return d;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    stop(pid_);
    unsetenv("DISPLAY");
}

}  // namespace tvk
