#pragma once

#include <string>

namespace tvk {

// `tavrik --verify FILE`: plays the replay headless and prints one JSON line of what it
// proved. The exit status: 0 valid, 1 not valid, 2 unreadable.
int verifyReplayFile(const std::string& path);

}  // namespace tvk
