#pragma once

// tavrik-board on a fresh SQLite database in a folder, for as long as the object lives, with
// rate limits high enough for a test's bursts. Needs TAVRIK_BOARD_BINARY, the service's path.

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/loopback_http.h"

namespace tvk::testing {

class BoardService {
  public:
    explicit BoardService(const std::filesystem::path& dir) : port_(closedPort()) {
        const std::string db = (dir / "board.sqlite").string();
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        pid_ = fork();
        if (pid_ == 0) {
            const char* board = TAVRIK_BOARD_BINARY;
            const char* args[] = {
                "--db",   db.c_str(),         "--listen", listen.c_str(), "--rate-per-address",
                "100000", "--rate-per-token", "100000"};
            // The service will not run as root: there it runs as nobody.
            if (geteuid() == 0) {
                execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                       board, args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                       args[7], nullptr);
            } else {
                execl(board, board, args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                      args[7], nullptr);
            }
            _exit(127);
        }
        for (int i = 0; i < 500 && !up(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~BoardService() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool up() const {
        auto res = client().Get("/healthz");
        return res && res->status == 200;
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(2);
        c.set_read_timeout(5);
        return c;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int port_;
    pid_t pid_ = -1;
};

}  // namespace tvk::testing
