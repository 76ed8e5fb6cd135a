#pragma once

#include <vector>

#include "platform/services/haptics.h"

namespace tvk {

// Tests: keeps every pulse it was asked for and buzzes nothing.
class RecordedHaptics final : public Haptics {
  public:
    void pulse(const HapticPulse& p) override { pulses_.push_back(p); }
    const std::vector<HapticPulse>& pulses() const { return pulses_; }
    void clear() { pulses_.clear(); }

  private:
    std::vector<HapticPulse> pulses_;
};

}  // namespace tvk
