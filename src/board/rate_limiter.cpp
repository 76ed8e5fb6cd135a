#include "board/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace tvk::board {

int RateLimiter::admit(const std::string& key) {
    if (rate_ <= 0) return 0;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Full buckets say nothing a new one would not: dropped now and then, so the map stays
    // as small as the number of recent clients.
    if (now - lastSweep_ > std::chrono::seconds(60)) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.last).count();
            if (it->second.tokens + seconds * rate_ >= burst_) {
                it = buckets_.erase(it);
            } else {
                ++it;
            }
        }
        lastSweep_ = now;
    }
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    const double seconds = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + seconds * rate_);
    b.last = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate_)));
}

}  // namespace tvk::board
