#pragma once

#include <chrono>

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

}  // namespace tvk
