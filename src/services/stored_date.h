#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvk {

class Clock;

// The 64-bit date form the play-time gate and the remote flag keep their moments in: ticks
// of 100 ns since 0001-01-01 00:00:00 in the low 62 bits, with the top bit marking a local
// time (then the ticks are the moment in UTC), bit 62 marking a UTC time, and neither bit an
// unmarked wall time. Written as signed decimal text, so a local mark makes it negative.
namespace stored_date {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 00:00:00 counted in ticks from 0001-01-01.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The last tick of 9999-12-31.
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
inline constexpr uint64_t kLocalMark = 0x8000'0000'0000'0000ull;
inline constexpr uint64_t kUtcMark = 0x4000'0000'0000'0000ull;

// The clock's current moment as UTC ticks.
int64_t nowUtcTicks(const Clock& clock);
// A UTC moment in ticks, stored as a local time: the form the game writes.
int64_t encodeLocal(int64_t utcTicks);
std::string format(int64_t utcTicks);
// The stored text back to a UTC moment in ticks. Local-marked values are UTC already;
// UTC-marked ones too; unmarked ones are wall times, taken with the device's current offset.
// Empty for text that is not a signed 64-bit decimal number or a value outside the form.
std::optional<int64_t> parse(std::string_view text, int64_t utcOffsetSeconds);

}  // namespace stored_date

}  // namespace tvk
