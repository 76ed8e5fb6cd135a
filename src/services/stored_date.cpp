#include "services/stored_date.h"

#include <charconv>

#include "platform/core/clock.h"

namespace tvk::stored_date {

namespace {

constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A signed decimal integer, with the blanks and the sign a number reader allows around it.
std::optional<int64_t> parseInteger(std::string_view text) {
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

int64_t nowUtcTicks(const Clock& clock) {
    return clock.utcMicroseconds() * 10 + kUnixEpochTicks;
}

int64_t encodeLocal(int64_t utcTicks) {
    // A moment just after 0001-01-01 UTC can be before it in UTC terms; the form wraps such
    // ticks below the ceiling, and the reader unwraps them.
    int64_t ticks = utcTicks < 0 ? utcTicks + kTicksCeiling : utcTicks;
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kLocalMark);
}

std::string format(int64_t utcTicks) {
    return std::to_string(encodeLocal(utcTicks));
}

std::optional<int64_t> parse(std::string_view text, int64_t utcOffsetSeconds) {
    std::optional<int64_t> value = parseInteger(text);
    if (!value) return std::nullopt;
    auto bits = static_cast<uint64_t>(*value);
    auto ticks = static_cast<int64_t>(bits & kTicksMask);
    int64_t offset = utcOffsetSeconds * kTicksPerSecond;
    if (bits & kLocalMark) {
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
        // A local time a little before the calendar's start wraps into its first day; one
        // outside the calendar is not a date of this form.
        int64_t local = ticks + offset;
        if (local < 0) local += kTicksPerDay;
        if (local < 0 || local > kMaxTicks) return std::nullopt;
        return local - offset;
    }
    if (ticks > kMaxTicks) return std::nullopt;
    if (bits & kUtcMark) return ticks;
    return ticks - offset;
}

}  // namespace tvk::stored_date
