#pragma once

#include "platform/engine/math.h"
#include "ui/gui_effect.h"

namespace tvk {

// Pops an element in: from nothing it grows past its resting size by `maxDilatationOffset`
// and settles back, ending exactly at the resting size. With `loop` it pulses instead: from
// wherever the scale is it swells by `maxDilatationOffset` (the amplitude) and shrinks back
// to the resting size, again and again for as long as the effect executes.
//
// Scene: on the element's object, listed in its GUIElement's spawn effects (a pulse usually
// after a pop-in); positive `enlargmentVelocity` (scale units per second) and
// `maxDilatationOffset`. The object's local scale when created is the resting size. On an
// object that carries both, add the pulse first: a pop-in zeroes the scale as it is switched
// on, and a screen that starts inactive creates and switches on its components one after
// another.
class Enlarge : public Behaviour<Enlarge, GUIEffect> {
  public:
    Enlarge() = default;
    // A pulse added to a live object is switched on at once: it must know what it is by then.
    explicit Enlarge(bool looping) : loop(looping) {}

    float enlargmentVelocity = 0;
    float maxDilatationOffset = 0;
    // Pulse without end rather than pop in once.
    bool loop = false;

    void onCreate() override;
    // A pop-in is hidden until its effect runs; a pulse leaves the scale alone.
    void onEnable() override;
    Routine startEffect() override;
    void EffectUpdate() override;

  protected:
    bool reachedMaxDilatation = false;

  private:
    Vec3 finalSize{};
};

}  // namespace tvk
