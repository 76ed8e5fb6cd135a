#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace tvk {

class Canvas;
class Engine;
class GameObject;
struct RectPlacement;

// A rectangle in window pixels: origin at the top left, y growing downwards.
struct UiRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Per axis, scale then offset: all that the elements' localScale makes of their drawing.
struct UiTransform {
    float sx = 1, sy = 1, tx = 0, ty = 0;

    Vec2 apply(float x, float y) const { return {sx * x + tx, sy * y + ty}; }
    // A mirrored scale swaps the edges; the result is kept ordered.
    UiRect apply(const UiRect& r) const;
    // This transform after scaling by (kx, ky) about the point (px, py).
    UiTransform scaledAbout(float px, float py, float kx, float ky) const;
};

// The rectangle of an element in window pixels, placed in its parent's rectangle.
// `scale` turns reference pixels (offsets, sizes) into window pixels.
UiRect layoutRect(const UiRect& parent, const RectPlacement& rt, float scale);
// Where the element's pivot lands, in window pixels.
Vec2 pivotPoint(const UiRect& rect, const RectPlacement& rt);

// One active element met by the walk, with what it inherits from its ancestors.
struct UiElement {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    UiRect rect;             // laid out, before any localScale
    UiTransform transform;   // the localScales of the element and its ancestors
    float alpha = 1;         // the CanvasRenderer alphas of the element and its ancestors
    bool dimmed = false;     // on a button drawn disabled, or on one of its descendants
    float scale = 1;         // the canvas's reference-to-window scale
    bool landscape = false;  // the canvas's landscape layout applies
    int windowWidth = 0, windowHeight = 0;  // the window laid out, pixels
};

class UiVisitor {
  public:
    virtual ~UiVisitor() = default;
    virtual void visit(const UiElement& element) = 0;
};

// Visits every active, enabled canvas of `engine` in sort order, then its active
// descendants in hierarchy order (parents before children), which is back-to-front
// drawing order. A canvas below another one is laid out as an ordinary element of the
// outer one. `canvases` is scratch space the caller keeps so a frame allocates nothing.
void walkUi(Engine& engine, int width, int height, std::vector<Canvas*>& canvases,
            UiVisitor& visitor);

}  // namespace tvk
