#pragma once

#include "platform/engine/component.h"

namespace tvk {

// Destroys its object once the ball has left it behind: a ring the ball passed without
// touching goes, while one still ahead stays however long the menu or the run lasts.
class LeftBehind : public Behaviour<LeftBehind> {
  public:
    // How far behind the ball the object may lie before it goes, in world units along x.
    float distanceBehind = 15;

    void onFrame() override;
};

}  // namespace tvk
