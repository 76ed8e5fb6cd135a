#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvk {

// Malformed bytes (stray continuations, overlong forms, surrogates, cut-off sequences)
// each become U+FFFD, so a bad string still draws and never reads past its end.
constexpr char32_t kReplacementChar = 0xFFFD;

// Appends the code points of `text` to `out`.
void decodeUtf8(std::string_view text, std::vector<char32_t>& out);

// Appends code point `c` (at most U+10FFFF) to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace tvk
