#pragma once

#include "replay/replay.h"

namespace tvk {

// Where a replay is watched: the window's viewer. The screens' WATCH buttons find it among
// the services; where there is none (headless), they are not shown.
class ReplayViewing {
  public:
    virtual ~ReplayViewing() = default;
    virtual void watch(const Replay& replay) = 0;
};

}  // namespace tvk
