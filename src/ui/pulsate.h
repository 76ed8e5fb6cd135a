#pragma once

#include "platform/engine/math.h"
#include "ui/gui_effect.h"

namespace tvk {

// Makes an element swell by `maxDilatationOffset` and shrink back to its resting size, for
// as long as the effect executes.
//
// Scene: on the element's object, listed in its GUIElement's spawn effects (usually after
// an Enlarge); positive `enlargmentVelocity` and `maxDilatationOffset` (the amplitude). The
// object's local scale when created is the resting size. On an object that also carries an
// Enlarge, add the Pulsate first: an Enlarge zeroes the scale as it is switched on, and a
// screen that starts inactive creates and switches on its components one after another.
class Pulsate : public Behaviour<Pulsate, GUIEffect> {
  public:
    float enlargmentVelocity = 0;
    float maxDilatationOffset = 0;

    void onCreate() override;
    // Starts from wherever the scale is; it does not hide the element first.
    Routine startEffect() override;
    void EffectUpdate() override;

  protected:
    bool reachedMaxDilatation = false;

  private:
    Vec3 finalSize{};
};

}  // namespace tvk
