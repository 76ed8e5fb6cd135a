#include "platform/ui/hit_test.h"

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace tvk {

namespace {

// Walks in drawing order, so the last button hit is the one drawn on top.
class HitVisitor final : public UiVisitor {
  public:
    HitVisitor(float x, float y) : x_(x), y_(y) {}

    void visit(const UiElement& e) override {
        Button* button = e.object->getComponent<Button>();
        if (!button || !button->interactable || !button->isActiveAndEnabled()) return;
        if (e.transform.apply(e.rect).contains(x_, y_)) hit = button;
    }

    Button* hit = nullptr;

  private:
    float x_, y_;
};

}  // namespace

Button* hitTest(Engine& engine, int width, int height, float x, float y) {
    std::vector<Canvas*> canvases;
    HitVisitor visitor(x, y);
    walkUi(engine, width, height, canvases, visitor);
    return visitor.hit;
}

}  // namespace tvk
