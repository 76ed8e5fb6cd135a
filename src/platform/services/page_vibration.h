#pragma once

#include "platform/services/haptics.h"

namespace tvk {

// The browser: the phone's motor through navigator.vibrate, where the browser has it (most
// phones' browsers; none on the desktop, where the page stays still).
class PageVibration final : public Haptics {
  public:
    void pulse(const HapticPulse& pulse) override;
};

}  // namespace tvk
