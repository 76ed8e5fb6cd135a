#pragma once

#include "platform/engine/math.h"

// Colours the game scene's screens and the shop share: dark ink on the light sky, light text
// on the dimmed panels, the warm play buttons.
namespace tvk::palette {

inline constexpr Rgba kInk{0.16f, 0.12f, 0.26f, 1};
inline constexpr Rgba kLight{1, 0.98f, 0.94f, 1};
inline constexpr Rgba kButton{1, 0.97f, 0.92f, 1};
inline constexpr Rgba kPlayButton{1, 0.78f, 0.30f, 1};
inline constexpr Rgba kGold{1, 0.82f, 0.32f, 1};
// Behind a notice line: it shows over buttons and backdrops alike.
inline constexpr Rgba kNoticePlate{0.22f, 0.16f, 0.36f, 0.95f};

}  // namespace tvk::palette
