#pragma once

#include "platform/engine/component.h"

namespace tvk {

// Destroys its object a set time of game time after it starts.
class SelfDestroy : public Behaviour<SelfDestroy> {
  public:
    float destructionTime = 15;

    void onStart() override;
    Routine selfDestroyRoutine();
};

}  // namespace tvk
