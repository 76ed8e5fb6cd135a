#pragma once

#include <string>
#include <string_view>

#include "replay/replay.h"

namespace tvk {

// The largest replay file read: far above any run's, far below what would hurt to load.
inline constexpr size_t kLargestReplayFile = size_t(64) << 20;

// Reads a replay file whole into `bytes`; empty when it could, else why not (one line).
std::string readReplayFile(const std::string& path, std::string& bytes);
// Writes `bytes` as the file `path` by the output rule: a file of our own, made whole and
// flushed to the disk beside it, then given the name, so that a crash leaves either the old
// file or the new one and never a torn one. Empty on success, else why not.
std::string writeReplayFile(const std::string& path, std::string_view bytes);

// Opens a replay from a file (what the viewer plays); empty when it could, else why not.
std::string openReplayFile(const std::string& path, Replay& out);
// Exports a replay to a file, `.tavrik-replay` by convention; empty on success, else why not.
std::string exportReplayFile(const std::string& path, const Replay& replay);

}  // namespace tvk
