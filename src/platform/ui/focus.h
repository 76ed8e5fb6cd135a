#pragma once

#include <span>
#include <vector>

#include "platform/engine/object.h"
#include "platform/input/navigation.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace tvk {

class Canvas;
class Engine;

// The rectangle to move to from `rects[from]` in `move`, or -1 when none lies that way.
// A candidate must lie ahead (its centre past the start's centre on that axis); among them the
// nearest wins, with the sideways offset counted double so a move keeps to its row or column.
// From -1 (nothing focused yet) the rectangle nearest the middle of `area` is chosen.
int pickFocus(std::span<const UiRect> rects, int from, FocusMove move, const UiRect& area);

// A visible focus over the buttons a press could reach, so every screen can be played without
// a pointer. The pointer path is untouched: the focus only adds ways to press a button.
class FocusNavigator {
  public:
    // The buttons reachable now, in drawing order; the focus is dropped when its button is no
    // longer among them (its screen closed, or a layer covered it).
    void refresh(Engine& engine, int width, int height);

    bool hasTargets() const { return !buttons_.empty(); }
    // The first move after the focus was dropped only shows it, on the button nearest the middle.
    void move(FocusMove move);
    // Presses the focused button (the one nearest the middle when none was chosen); false when
    // no button is reachable.
    bool activate();
    // Presses the reachable button marked as the screen's way back; false when there is none.
    bool cancel();

    Button* focused() const { return focused_.get(); }
    // A ring around the focused button, drawn over everything else.
    void appendFocusRing(UiDrawList& list) const;

  private:
    int indexOf(const Button* b) const;

    std::vector<Canvas*> canvases_;  // scratch for the walk
    std::vector<Ref<Button>> buttons_;
    std::vector<UiRect> rects_;
    std::vector<bool> cancels_;
    Ref<Button> focused_;
    UiRect area_;
};

}  // namespace tvk
