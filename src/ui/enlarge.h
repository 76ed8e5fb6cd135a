#pragma once

#include "platform/engine/math.h"
#include "ui/gui_effect.h"

namespace tvk {

// Pops an element in: from nothing it grows past its resting size by `maxDilatationOffset`
// and settles back, ending exactly at the resting size.
//
// Scene: on the element's object, listed in its GUIElement's spawn effects; positive
// `enlargmentVelocity` (scale units per second) and `maxDilatationOffset`. The object's
// local scale when created is the resting size.
class Enlarge : public Behaviour<Enlarge, GUIEffect> {
  public:
    float enlargmentVelocity = 0;
    float maxDilatationOffset = 0;

    void onCreate() override;
    // Hidden until its effect runs.
    void onEnable() override;
    Routine startEffect() override;
    void EffectUpdate() override;

  protected:
    bool reachedMaxDilatation = false;

  private:
    Vec3 finalSize{};
};

// Moves the element's (x, y) scale one step toward the resting size plus `offset`, writing 0
// depth as both effects do. True when x has landed on the target.
bool stepDilatation(GameObject& object, Vec3 finalSize, float offset, float maxStep);

}  // namespace tvk
