#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/navigation.h"

namespace tvk {

// Every game controller plugged in, picked up and let go as they come and go while the game
// runs. The face buttons (A, B, X, Y) are the finger; the D-pad and the left stick move the
// focus; Start pauses and resumes; Back is the shown screen's way back.
class SdlGamepads {
  public:
    SdlGamepads() = default;
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Starts SDL's controller support; false (and the game plays on without pads) when it
    // cannot.
    bool start();
    // Takes the event if it concerns a controller.
    bool handle(const SDL_Event& event, NavigationInput& nav);
    // A face button is held on some controller.
    bool faceHeld() const { return faceHeld_ > 0; }
    // Face buttons that went down since the last call: any of them starts a touch; A alone
    // presses the focused button on a screen that has one.
    struct FacePresses {
        bool any = false;
        bool a = false;
    };
    FacePresses takeFacePresses();
    int connected() const { return int(pads_.size()); }
    // Focus went elsewhere: what was held is let go, since its release will not come.
    void releaseAll() { faceHeld_ = 0; }

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        int stickX = 0, stickY = 0;  // -1, 0 or 1 once past the dead zone
    };
    Pad* find(SDL_JoystickID id);

    std::vector<Pad> pads_;
    int faceHeld_ = 0;
    FacePresses pressed_;
    bool started_ = false;
};

}  // namespace tvk
