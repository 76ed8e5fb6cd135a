#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvk::board {

struct ListenerLimits {
    int threads = 32;                 // connections served at once
    size_t queued = 512;              // accepted connections waiting for a thread
    int connectionsPerAddress = 32;   // open connections from one address
    int requestSeconds = 10;          // to send a request's header and body, whole
    int idleSeconds = 5;              // between two requests on one connection
    int writeSeconds = 5;             // for the client to take each part of an answer
    int requestsPerConnection = 100;  // then the connection is closed
    std::string unlimitedAddress;     // a load balancer's: any number of connections
};

// An httplib server whose connections it accepts and watches itself, so that it can bound what
// httplib leaves open: a connection gets a thread only once its request's header is all there
// (one thread watches every connection that is still sending one, or idle between requests),
// the whole time a client takes to send a request is bounded (not only each read), and so are
// the open connections per address and those waiting for a thread. Requests are still parsed
// and routed by httplib.
class HttpListener : public httplib::Server {
  public:
    explicit HttpListener(ListenerLimits limits);
    ~HttpListener() override;

    // Binds HOST:PORT (port 0 for any free one); false with the reason in `error`.
    bool bindTo(const std::string& host, int port, std::string& error);
    int boundPort() const { return port_; }
    // Serves until stop().
    void serve();
    void stopServing();

  private:
    struct Connection {
        int fd = -1;
        std::string address;
        int served = 0;        // requests answered on it
        bool started = false;  // some of the next request has come
        std::chrono::steady_clock::time_point deadline;
    };
    // Answers one request; true when the connection stays open for another.
    bool serveOne(Connection& c);
    void watch(Connection c);
    void close(const Connection& c);
    void release(const std::string& address);
    static void refuse(int fd, const char* status, const char* retryAfter);

    ListenerLimits limits_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Connection> queue_;      // ready for a thread
    std::vector<Connection> returned_;  // kept open after an answer, for the watcher
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::map<std::string, int> perAddress_;
    std::vector<std::thread> threads_;
};

}  // namespace tvk::board
