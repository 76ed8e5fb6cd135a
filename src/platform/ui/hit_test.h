#pragma once

#include <cstdint>

#include "platform/ui/ui_layout.h"

namespace tvk {

class Button;
class Engine;

// Walks the buttons a press could reach, in drawing order: interactable, active and enabled
// ones, where an active full-screen layer (a canvas that blocks presses) met on the way covers
// every button met before it. The hit test and the keyboard's focus both see the screens so.
class ReachableButtons : public UiVisitor {
  public:
    void visit(const UiElement& element) final;

  protected:
    // A full-screen layer was met: nothing reached so far can be reached.
    virtual void covered() = 0;
    virtual void reached(const UiElement& element, Button& button) = 0;
};

// Where a press lands, in window pixels from the top left.
struct PressTarget {
    // The top-most interactable, active and enabled button whose rectangle as laid out holds
    // the point (a screen growing in as it appears takes presses on its whole buttons from
    // its first frame), unless a full-screen layer is drawn over it. Buttons that would not
    // react let the press through to the ones below.
    Button* button = nullptr;
    // An active full-screen layer (a canvas that blocks presses) lies at or above the top-most
    // button: the press reaches nothing below that layer, nor the game.
    bool blocked = false;

    bool taken() const { return button != nullptr || blocked; }
};

// `framesDrawn`: the frames drawn when the press went down. A button first drawn after them
// takes the press and does nothing with it: it was not on the screen for that finger.
PressTarget pressTarget(Engine& engine, int width, int height, float x, float y,
                        uint64_t framesDrawn = UINT64_MAX);

// The button of `pressTarget`, null when none.
Button* hitTest(Engine& engine, int width, int height, float x, float y);

}  // namespace tvk
