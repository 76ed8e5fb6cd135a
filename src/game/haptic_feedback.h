#pragma once

#include "platform/services/haptics.h"

namespace tvk {

class Engine;

// What the player feels: a short buzz on a ring smash and on death, a lighter one on a
// button press, where the device vibrates and the player's vibration setting is on.
namespace haptic_feedback {

inline constexpr HapticPulse kSmash{40, 0.7f};
inline constexpr HapticPulse kDeath{90, 1.f};
inline constexpr HapticPulse kPress{12, 0.3f};

void feel(Engine& engine, const HapticPulse& pulse);

}  // namespace haptic_feedback
}  // namespace tvk
