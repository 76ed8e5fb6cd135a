#pragma once

#include <cstdint>

namespace tvk {

class Engine;

// The hour without ads that the thanks for a page like promises.
inline constexpr int64_t kAdFreeSeconds = 3600;
inline constexpr const char* kLikedKey = "FACEBOOKLIKED";
inline constexpr const char* kLikedDateKey = "FACEBOOKLIKEDDATE";

// True while a like is recorded and fewer than kAdFreeSeconds have passed since its date,
// on the UTC clock. A clock set back before the like date ends the hour rather than
// stretching it.
bool adFreeHourActive(Engine& engine);

}  // namespace tvk
