#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>

namespace tvk {

// Tells the frame loop how much real time the last frame took.
class FrameClock {
  public:
    virtual ~FrameClock() = default;
    virtual double nextFrameDelta() = 0;
};

// Headless: every frame lasts the same real time, so runs are deterministic.
class FixedFrameClock final : public FrameClock {
  public:
    explicit FixedFrameClock(double step = 1.0 / 60.0) : step_(step) {}
    double nextFrameDelta() override { return step_; }
    void setStep(double step) { step_ = step; }

  private:
    double step_;
};

class SteadyFrameClock final : public FrameClock {
  public:
    double nextFrameDelta() override {
        auto now = std::chrono::steady_clock::now();
        double d = started_ ? std::chrono::duration<double>(now - last_).count() : 0.0;
        started_ = true;
        last_ = now;
        return d;
    }

  private:
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
};

// Another clock's time in whole ticks of 1/480 s, the rest carried into the next frame: the
// frames of a steady 60 Hz screen all last 8 ticks, so a run's frame times repeat (and a
// recording of them stays small) while the game keeps pace with real time.
class TickedFrameClock final : public FrameClock {
  public:
    static constexpr double kTicksPerSecond = 480;
    explicit TickedFrameClock(FrameClock& source) : source_(source) {}
    double nextFrameDelta() override {
        real_ += source_.nextFrameDelta();
        auto ticks = int64_t(std::floor(real_ * kTicksPerSecond + 0.5));
        int64_t delta = ticks - ticks_;
        ticks_ = ticks;
        return double(delta) / kTicksPerSecond;
    }

  private:
    FrameClock& source_;
    double real_ = 0;
    int64_t ticks_ = 0;
};

}  // namespace tvk
