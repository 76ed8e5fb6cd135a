#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvk {

class Random;

// The name a player goes by on the board: 1 to 16 characters, each a letter or a digit of any
// script, a space, '-' or '_', with at least one letter or digit and no space at either end.
namespace player_name {

inline constexpr int kMaxLength = 16;  // in characters, not bytes

// Whether `c` (a Unicode code point) may stand in a name.
bool allowedCharacter(char32_t c);
// Whether `name` (UTF-8) is a name as it may be saved.
bool valid(std::string_view name);
// Characters in `name` (UTF-8); a broken sequence counts as one.
int length(std::string_view name);

// `name` with `typed` (UTF-8) added at its end: characters a name may not hold are left out,
// and nothing past the longest name is taken.
std::string append(std::string_view name, std::string_view typed);
// `name` without its last character.
std::string eraseLast(std::string_view name);
// `name` as it is saved: spaces at either end dropped; empty when no valid name is left.
std::string finished(std::string_view name);

// A fresh name from two short word lists and a number, such as "SwiftOtter42".
std::string generate(Random& random);

}  // namespace player_name
}  // namespace tvk
