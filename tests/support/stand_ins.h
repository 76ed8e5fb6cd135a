#pragma once

#include <span>
#include <string_view>

#include "platform/engine/engine.h"
#include "support/harness.h"

namespace tvk {
class SoundsManager;
}

namespace tvk::testing {

// A sounds manager on an object named "Sounds", with a base source and one silent clip per
// name in table order, each `length` seconds long. Its temporary sources are children of
// "Sounds", named after their clip.
SoundsManager* addSoundsManager(Engine& e, std::span<const char* const> clipNames, float length);

// The temporary sources of this clip alive under "Sounds".
int soundsPlaying(Harness& h, std::string_view clip);

}  // namespace tvk::testing
