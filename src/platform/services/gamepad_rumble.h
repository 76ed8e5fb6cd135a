#pragma once

#include "platform/services/haptics.h"

namespace tvk {

// The desktop: the rumble of every game controller plugged in that has one. The window opens
// the controllers (SdlGamepads); this only asks the open ones to rumble.
class GamepadRumble final : public Haptics {
  public:
    void pulse(const HapticPulse& pulse) override;
};

}  // namespace tvk
