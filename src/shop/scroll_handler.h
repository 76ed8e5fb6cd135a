#pragma once

#include "platform/engine/component.h"

namespace tvk {

// Measures a sideways swipe of the primary pointer, in screen pixels per frame, and lets
// the speed die down after the release.
//
// Scene: the component on the shop's object, disabled until the shop opens.
class ScrollHandler : public Behaviour<ScrollHandler> {
  public:
    static Ref<ScrollHandler> instance;

    float previousMousePosition = 0;  // pointer x at the drag's previous frame, pixels
    float positionVariation = 0;      // pointer x change over the drag's last frame, pixels
    bool isScrolling = false;         // held since at least the previous frame
    float scrollPower = 0;            // scroll speed, pixels per frame

    void onCreate() override { instance = this; }
    void onFrame() override;

    // One frame's slow-down: 3 pixels towards 0, and 0 once the magnitude, rounded half
    // to even, would fall below 5.
    static float decay(float power);
};

}  // namespace tvk
