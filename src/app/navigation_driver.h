#pragma once

#include "platform/ui/focus.h"
#include "platform/window/sdl_window.h"

namespace tvk {

class Engine;

// Plays every screen from the keyboard or a gamepad, beside the pointer: arrows, the D-pad
// and the left stick move a visible focus between the buttons a press could reach, Enter or A
// presses it, and on a screen without buttons (the run) a gamepad's face buttons are the
// finger. In the shop, left and right step the carousel instead.
class NavigationDriver {
  public:
    // Before the frame runs, with what the window reported since the last frame.
    void beforeFrame(Engine& engine, SdlWindow& window, const WindowEvents& events);
    // Escape or a gamepad's Back outside a run: the shown screen's way back. False when the
    // screen has none.
    bool back(Engine& engine, int width, int height);
    // Draws the focus, if a keyboard or gamepad was the last thing used.
    void appendFocusRing(Engine& engine, int width, int height, UiDrawList& list);

    const FocusNavigator& focus() const { return focus_; }
    // A card over the shop: left and right move the focus on the card, not the carousel.
    void setShopCovered(bool covered) { shopCovered_ = covered; }

  private:
    FocusNavigator focus_;
    bool showFocus_ = false;
    bool padFinger_ = false;
    bool shopCovered_ = false;
};

}  // namespace tvk
