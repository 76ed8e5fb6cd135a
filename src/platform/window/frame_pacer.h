#pragma once

#include <chrono>
#include <thread>

namespace tvk {

// Keeps frames from running faster than the target rate where the swap does not wait:
// no vsync, or a display refreshing faster than the target.
class FramePacer {
  public:
    void wait(int targetFrameRate) {
        auto now = Clock::now();
        if (targetFrameRate > 0 && started_) {
            auto period = std::chrono::duration<double>(1.0 / targetFrameRate);
            auto elapsed = now - last_;
            // A swap that already waited for the display comes close to the period; let
            // it pass, so a sleep never makes us miss the next refresh.
            if (elapsed < period * 0.9) {
                std::this_thread::sleep_for(period - elapsed);
                now = Clock::now();
            }
        }
        started_ = true;
        last_ = now;
    }

  private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_{};
    bool started_ = false;
};

}  // namespace tvk
