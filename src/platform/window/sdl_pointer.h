#pragma once

#include <SDL.h>

#include "platform/input/input.h"

namespace tvk {

// The window's primary pointer: the left mouse button, the first finger on a touch screen,
// or Space, which holds the finger down where the pointer last was.
class SdlPointer final : public InputDevice {
  public:
    // Takes the event if it concerns the pointer. `scaleX`/`scaleY` turn window coordinates
    // into pixels (high-DPI); touch positions come as fractions of the pixel size.
    bool handle(const SDL_Event& event, float scaleX, float scaleY, int pixelWidth,
                int pixelHeight);
    // Focus went elsewhere: whatever was held is let go, since its release will not come.
    void releaseAll();

    // The events handled from now on were made while the last frame was still being drawn,
    // before it was on the screen.
    void setBeforeShown(bool before) { beforeShown_ = before; }

    // A gamepad's face button held as the finger, where the pointer last was.
    void setPadHeld(bool held);
    // While a field takes typed text, Space types a space and is no finger.
    void setSpaceIsFinger(bool finger);

    PointerReport samplePointer() override;
    bool held() const { return mouse_ || finger_ || space_ || pad_; }

  private:
    // Runs after every change of a source; a press counts once the pointer as a whole
    // goes down, and stays counted until sampled.
    void changed(bool wasHeld);

    bool mouse_ = false;
    bool finger_ = false;
    bool space_ = false;
    bool pad_ = false;
    bool spaceIsFinger_ = true;
    bool pressed_ = false;
    bool beforeShown_ = false;
    bool pressedBeforeShown_ = false;  // of the last press not yet sampled
    SDL_TouchID touch_ = 0;
    SDL_FingerID fingerId_ = 0;
    float x_ = 0, y_ = 0;
};

}  // namespace tvk
