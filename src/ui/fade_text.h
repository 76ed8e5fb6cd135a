#pragma once

#include "platform/engine/component.h"

namespace tvk {

// Fades the white text label on its own object out and in again, for as long as the object
// stays active.
//
// Scene: on an object with a TextLabel; `effectTime`, the seconds of one fade, is read once
// when the fading starts.
class FadeText : public Behaviour<FadeText> {
  public:
    float effectTime = 1;

    void onStart() override;

  private:
    Routine fade();
};

}  // namespace tvk
