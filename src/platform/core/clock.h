#pragma once

#include <cstdint>

namespace tvk {

// Wall clocks, counted since 1970-01-01 00:00:00 UTC.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t utcSeconds() const = 0;
    // The local wall time counted as if it were UTC: utcSeconds() + the zone offset.
    virtual int64_t localSeconds() const = 0;
    // The device's current zone offset (local minus UTC), read at one instant.
    virtual int64_t utcOffsetSeconds() const = 0;
    // Microseconds since 1970-01-01 00:00:00 UTC, for callers that need the fraction.
    virtual int64_t utcMicroseconds() const { return utcSeconds() * 1'000'000; }
};

class SystemClock : public Clock {
  public:
    int64_t utcSeconds() const override;
    int64_t localSeconds() const override;
    int64_t utcOffsetSeconds() const override;
    int64_t utcMicroseconds() const override;
};

// Test clock: stands still until set or advanced; the offset is the zone, 0 (UTC) unless set.
class FakeClock : public Clock {
  public:
    explicit FakeClock(int64_t utcSeconds = 0, int64_t offsetSeconds = 0)
        : micros_(utcSeconds * 1'000'000), offset_(offsetSeconds) {}

    void setUtcSeconds(int64_t seconds) { micros_ = seconds * 1'000'000; }
    void setUtcMicroseconds(int64_t micros) { micros_ = micros; }
    void setUtcOffsetSeconds(int64_t seconds) { offset_ = seconds; }
    // Negative moves the clock back, as a user setting the device date does.
    void advance(int64_t seconds) { micros_ += seconds * 1'000'000; }
    void advanceMicroseconds(int64_t micros) { micros_ += micros; }

    // Whole seconds round towards minus infinity, as a wall clock's seconds hand does.
    int64_t utcSeconds() const override {
        return micros_ >= 0 ? micros_ / 1'000'000 : -((-micros_ + 999'999) / 1'000'000);
    }
    int64_t localSeconds() const override { return utcSeconds() + offset_; }
    int64_t utcOffsetSeconds() const override { return offset_; }
    int64_t utcMicroseconds() const override { return micros_; }

  private:
    int64_t micros_;
    int64_t offset_;
};

// Seconds since this process started, the loading of its libraries included (from the
// system's start time of the process, kept in hundredths of a second: the figure may run
// up to that much long). Where the system does not say, since the program's own start-up.
double secondsSinceProcessStart();

}  // namespace tvk
