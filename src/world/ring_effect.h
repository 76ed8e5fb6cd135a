#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

// Gives a ring one of four variants: plain, tilted, moving up and down, or back and forth.
class RingEffect : public Behaviour<RingEffect> {
  public:
    int effects = 4;
    int current = 0;

    void onStart() override;

    void RandomRotation();
    void UpperMovement();
    void FrontalMovement();
    Routine movementRoutine(Vec3 mod);

  private:
    Vec3 mod{};
    float lerper = 0;
    float lerperTime = 1.5f;
    Vec3 target1{};
    Vec3 target2{};
};

}  // namespace tvk
