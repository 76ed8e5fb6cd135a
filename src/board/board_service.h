#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board/http_listener.h"
#include "board/rate_limiter.h"
#include "board/store.h"

namespace tvk::board {

struct ServiceSettings {
    ListenerLimits limits;
    std::string gameOrigin;  // the one origin whose pages may call the API (CORS); none when empty
    std::string webRoot;     // the browser build, served under /play/ when set
    std::string trustedProxy;  // a load balancer's address: its X-Forwarded-For names the client
    double addressRate = 20;   // requests a second from one address (0: no limit)
    double addressBurst = 100;
    double tokenRate = 0.5;  // submissions and renames a second with one token (0: no limit)
    double tokenBurst = 20;
    std::function<int64_t()> clock;  // seconds since 1970; the system's when empty
};

// The board's HTTP API and web page on `store`.
class BoardService {
  public:
    BoardService(Store& store, ServiceSettings settings);
    ~BoardService();
    BoardService(const BoardService&) = delete;
    BoardService& operator=(const BoardService&) = delete;

    bool bindTo(const std::string& host, int port, std::string& error);
    int port() const { return http_.boundPort(); }
    void serve();  // until stop()
    void stop();

  private:
    void routes();
    std::string clientAddress(const httplib::Request& req) const;
    int64_t now() const;

    Store& store_;
    ServiceSettings settings_;
    HttpListener http_;
    RateLimiter perAddress_;
    RateLimiter perToken_;
};

}  // namespace tvk::board
