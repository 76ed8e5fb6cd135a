#pragma once

#include <cstdint>

namespace tvk {

// Wall clocks, in whole seconds since 1970-01-01.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t utcSeconds() const = 0;
    // The local wall time counted as if it were UTC: utcSeconds() + the zone offset.
    virtual int64_t localSeconds() const = 0;
    // The device's current zone offset (local minus UTC), read at one instant.
    virtual int64_t utcOffsetSeconds() const = 0;
};

class SystemClock : public Clock {
  public:
    int64_t utcSeconds() const override;
    int64_t localSeconds() const override;
    int64_t utcOffsetSeconds() const override;
};

// Test clock: stands still until set or advanced; the offset is the zone, 0 (UTC) unless set.
class FakeClock : public Clock {
  public:
    explicit FakeClock(int64_t utcSeconds = 0, int64_t offsetSeconds = 0)
        : utc_(utcSeconds), offset_(offsetSeconds) {}

    void setUtcSeconds(int64_t seconds) { utc_ = seconds; }
    void setUtcOffsetSeconds(int64_t seconds) { offset_ = seconds; }
    // Negative moves the clock back, as a user setting the device date does.
    void advance(int64_t seconds) { utc_ += seconds; }

    int64_t utcSeconds() const override { return utc_; }
    int64_t localSeconds() const override { return utc_ + offset_; }
    int64_t utcOffsetSeconds() const override { return offset_; }

  private:
    int64_t utc_;
    int64_t offset_;
};

}  // namespace tvk
