#pragma once

#include <string>

#include "replay/replay.h"

namespace tvk {

// Plays a replay again in a fresh headless game of its own (memory store, no sound, no
// outside services), as fast as the machine goes. False, with `why`, when the run did not end
// where the recording did; `played` then holds what is known. One at a time per process: the
// game's single live instances are the process's.
bool playReplayHeadless(const Replay& replay, ReplayResult& played, std::string* why);

}  // namespace tvk
