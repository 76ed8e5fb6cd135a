#include "platform/ui/hit_test.h"

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace tvk {

namespace {

// Walks in drawing order, so the last button hit is the one drawn on top, and a blocking
// layer met later covers every button met before it.
class HitVisitor final : public UiVisitor {
  public:
    HitVisitor(float x, float y) : x_(x), y_(y) {}

    void visit(const UiElement& e) override {
        if (Canvas* canvas = e.object->getComponent<Canvas>();
            canvas && canvas->blocksPresses && canvas->isActiveAndEnabled()) {
            target.button = nullptr;
            target.blocked = true;
        }
        Button* button = e.object->getComponent<Button>();
        if (!button || !button->interactable || !button->isActiveAndEnabled()) return;
        if (e.transform.apply(e.rect).contains(x_, y_)) target.button = button;
    }

    PressTarget target;

  private:
    float x_, y_;
};

}  // namespace

PressTarget pressTarget(Engine& engine, int width, int height, float x, float y) {
    std::vector<Canvas*> canvases;
    HitVisitor visitor(x, y);
    walkUi(engine, width, height, canvases, visitor);
    return visitor.target;
}

Button* hitTest(Engine& engine, int width, int height, float x, float y) {
    return pressTarget(engine, width, height, x, y).button;
}

}  // namespace tvk
