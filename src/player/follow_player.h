#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

// Keeps its object at the ball's position plus a fixed offset; the camera carries it.
class FollowPlayer : public Behaviour<FollowPlayer> {
  public:
    Vec3 positionOffset{};

    void onFrame() override;
};

}  // namespace tvk
