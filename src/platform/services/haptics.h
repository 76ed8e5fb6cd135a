#pragma once

#include <cstdint>

#include "platform/engine/frame_polled.h"

namespace tvk {

// One short buzz: how long it lasts and how hard it is felt, from 0 (nothing) to 1 (the
// device's strongest). A phone's motor takes the length alone.
struct HapticPulse {
    uint32_t milliseconds = 0;
    float strength = 1.f;
};

// The device's vibration: a phone's motor, a gamepad's rumble. A pulse starts at once and
// replaces one still running; where the device has none, nothing happens.
class Haptics : public FramePolled {
  public:
    virtual ~Haptics() = default;
    virtual void pulse(const HapticPulse& pulse) = 0;
};

}  // namespace tvk
