#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

// The root of a screen drawn over the world. Its rectangle is the whole window; the
// offsets and sizes of the elements below it are in pixels of `referenceResolution` and
// reach the window multiplied by `scaleFor(width, height)`.
//
// How the scale is chosen, for a window w x h and a reference rw x rh:
// - Expand (the default): s = min(w / rw, h / rh). The whole reference area fits inside
//   the window, so any element laid out inside the reference stays inside every window;
//   anchors spread the layout over the extra width (landscape) or height (tall phones).
//   A portrait 1080 x 1920 layout gets s = 0.667 in 720 x 1280 and s = 0.375 in
//   1280 x 720.
//
// A canvas with a `landscapeReference` has a second layout for windows wider than tall: its
// elements take their `RectTransform::landscape` placements there, against that reference.
// A 1920 x 1080 one mirrors the portrait reference, so an element keeps its size in pixels
// when the window turns: s = 0.667 in both 1280 x 720 and 720 x 1280.
// - MatchWidthOrHeight: s = 2 ^ lerp(log2(w / rw), log2(h / rh), matchWidthOrHeight),
//   0 following the width, 1 the height; between them the two ratios are blended
//   geometrically, so doubling the window doubles the scale whatever the match. This
//   one may let a layout overflow the window when its shape differs from the reference.
class Canvas : public Behaviour<Canvas> {
  public:
    enum class ScaleMode { Expand, MatchWidthOrHeight };

    Vec2 referenceResolution{1080, 1920};
    // Zero: one layout for every window shape.
    Vec2 landscapeReference{0, 0};
    ScaleMode scaleMode = ScaleMode::Expand;
    float matchWidthOrHeight = 0.5f;
    // Canvases draw in increasing order, so a higher one is on top; ties keep creation order.
    int sortOrder = 0;
    // A full-screen layer: while active it takes every press in the window, so nothing drawn
    // below it is reachable. Buttons on it and on canvases above it still take their presses.
    bool blocksPresses = false;
    // Its buttons take the keyboard's and gamepads' focus. Off for a screen shown during play,
    // whose buttons have keys of their own, so a gamepad's buttons stay the finger.
    bool navigable = true;
    // Laid out in the window less the strip of a banner on screen, so that none of its
    // buttons and labels hides under the ad. Sizes keep the whole window's scale.
    bool clearOfBanner = false;

    Canvas() = default;
    Canvas(const Canvas& o)
        : Behaviour(o),
          referenceResolution(o.referenceResolution),
          landscapeReference(o.landscapeReference),
          scaleMode(o.scaleMode),
          matchWidthOrHeight(o.matchWidthOrHeight),
          sortOrder(o.sortOrder),
          blocksPresses(o.blocksPresses),
          navigable(o.navigable),
          clearOfBanner(o.clearOfBanner) {}
    ~Canvas() override;

    // Whether a window of this size takes the landscape layout.
    bool landscapeFor(int width, int height) const {
        return landscapeReference.x > 0 && landscapeReference.y > 0 && width > height;
    }
    // Reference pixels to window pixels.
    float scaleFor(int width, int height) const;

    void onCreate() override;
    void onDestroy() override;

    // Every created canvas of every engine, in creation order; callers filter by engine.
    static const std::vector<Canvas*>& all();

  private:
    void unregister();
    bool registered_ = false;
};

}  // namespace tvk
