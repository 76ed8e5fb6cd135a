#pragma once

namespace tvk {

class Button;
class Engine;

// The button a press at (x, y) lands on, in window pixels from the top left: the top-most
// interactable, active and enabled button whose drawn rectangle holds the point. Buttons
// that would not react let the press through to the ones below. Null when none.
Button* hitTest(Engine& engine, int width, int height, float x, float y);

}  // namespace tvk
