#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvk::board {

// A player's name as the board keeps it: NFC, 1 to 16 characters, each a letter or digit of
// any script (with the marks that belong to it), a space, '-' or '_'; spaces at the ends are
// dropped. Nothing when the name is not valid UTF-8 or breaks a rule, with the reason.
std::optional<std::string> normalisePlayerName(std::string_view utf8, std::string& reason);

}  // namespace tvk::board
