#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tvk::board {

// A token bucket per key (an address, a token's hash): `rate` requests a second on average,
// `burst` at once. A rate of 0 lets everything through.
class RateLimiter {
  public:
    RateLimiter(double rate, double burst) : rate_(rate), burst_(burst < 1 ? 1 : burst) {}

    // 0 when the request may go ahead, else the whole seconds to wait before the next.
    int admit(const std::string& key);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    double rate_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::chrono::steady_clock::time_point lastSweep_ = std::chrono::steady_clock::now();
};

}  // namespace tvk::board
