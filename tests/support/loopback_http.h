#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tvk::testing {

// A real HTTP server on 127.0.0.1 and a free port, in its own thread, with the routes the
// network tests need: good answers, redirects and the faults a remote service can show.
//   /appmod/appmodvalue.php  the query's bundleid decides: "on" -> "1", "off" -> "0",
//                            "true" -> "true", "empty" -> ""; anything else echoes the
//                            raw query, so a test can see what was sent
//   /body/TEXT               TEXT as the body
//   /big                     10 MB of 'x'
//   /slow                    one byte every 50 ms, 400 bytes in all
//   /cut                     announces 1000 bytes, sends 10 and closes
//   /hop/N                   N redirects, then "1"
//   /to-file                 a redirect to a file: address
//   /status/N                status N with a body (GET or POST)
//   POST or PATCH /echo      201, the method, Content-Type, Authorization and body, a line
//                            each
//   POST /big                10 MB of 'x'
class LoopbackHttp {
  public:
    LoopbackHttp();
    ~LoopbackHttp();

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Requests the server has seen.
    int hits() const { return hits_.load(); }

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> hits_{0};
};

// A port that takes connections into its backlog and never answers them.
class SilentPort {
  public:
    SilentPort();
    ~SilentPort();
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on, found by binding and closing a socket.
int closedPort();

}  // namespace tvk::testing
