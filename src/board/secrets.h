#pragma once

#include <string>
#include <string_view>

namespace tvk::board {

// `bytes` random bytes from the operating system, as lower-case hex.
std::string randomHex(size_t bytes);

// SHA-256 of `data` as lower-case hex: a run's id (of its replay) and a token's stored form.
std::string sha256Hex(std::string_view data);

// Compares two strings in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace tvk::board
