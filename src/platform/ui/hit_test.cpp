/*
 * Finds the button under a press by walking the UI in drawing order and letting later finds
 * replace earlier ones. visit() filters the elements and reports to covered() and reached(), where
 * HitVisitor keeps the running answer.
 */
#include "platform/ui/hit_test.h"

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace tvk {

namespace {

// The last button hit is the one drawn on top.
class HitVisitor final : public ReachableButtons {
  public:
    HitVisitor(float x, float y, uint64_t framesDrawn) : x_(x), y_(y), drawn_(framesDrawn) {}

    PressTarget target;

  private:
    void covered() override {
        target.button = nullptr;
        target.blocked = true;
    }
    // A miss leaves the answer as it was. A hit clears `blocked` even above a layer, while a
    // button not yet shown sets it, so the press is still taken but clicks nothing.
    void reached(const UiElement& e, Button& button) override {
        if (!e.rect.contains(x_, y_)) return;
        bool seen = button.shownBy(drawn_);
        target.button = seen ? &button : nullptr;
        target.blocked = !seen;
    }

    float x_, y_;
    uint64_t drawn_;
};

}  // namespace

void ReachableButtons::visit(const UiElement& e) {
    // The layer is handled before the button, so a button on the canvas's own object stays
    // reachable.
    if (Canvas* canvas = e.object->getComponent<Canvas>();
        canvas && canvas->blocksPresses && canvas->isActiveAndEnabled()) {
        covered();
    }
    Button* button = e.object->getComponent<Button>();
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return;
    reached(e, *button);
}

PressTarget pressTarget(Engine& engine, int width, int height, float x, float y,
                        uint64_t framesDrawn) {
    // Kept between presses, so that a press allocates nothing.
    static thread_local std::vector<Canvas*> canvases;
    HitVisitor visitor(x, y, framesDrawn);
    walkUi(engine, width, height, canvases, visitor);
    return visitor.target;
}

Button* hitTest(Engine& engine, int width, int height, float x, float y) {
    return pressTarget(engine, width, height, x, y).button;
}

}  // namespace tvk
