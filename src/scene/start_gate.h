#pragma once

#include "platform/engine/component.h"

namespace tvk {

class Rigidbody;

// Keeps the ball still while the menu shows: it stays kinematic until the controller has
// taken the first touch of the run, then falls and swings under the simulation.
class HoldUntilRunStarts : public Behaviour<HoldUntilRunStarts> {
  public:
    void onCreate() override;
    void onPhysicsStep() override;
};

}  // namespace tvk
