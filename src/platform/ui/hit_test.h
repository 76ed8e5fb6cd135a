#pragma once

namespace tvk {

class Button;
class Engine;

// Where a press lands, in window pixels from the top left.
struct PressTarget {
    // The top-most interactable, active and enabled button whose drawn rectangle holds the
    // point, unless a full-screen layer is drawn over it. Buttons that would not react let
    // the press through to the ones below.
    Button* button = nullptr;
    // An active full-screen layer (a canvas that blocks presses) lies at or above the top-most
    // button: the press reaches nothing below that layer, nor the game.
    bool blocked = false;

    bool taken() const { return button != nullptr || blocked; }
};

PressTarget pressTarget(Engine& engine, int width, int height, float x, float y);

// The button of `pressTarget`, null when none.
Button* hitTest(Engine& engine, int width, int height, float x, float y);

}  // namespace tvk
