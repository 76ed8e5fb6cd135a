#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace tvk {

namespace {

// Kept by creation so the UI walk needs no scan of the scene each frame.
std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

Canvas::~Canvas() {
    unregister();
}

float Canvas::scaleFor(int width, int height) const {
    if (width <= 0 || height <= 0) return 1;
    // A zero or negative reference would divide by zero; treat that side as unconstrained.
    Vec2 reference = landscapeFor(width, height) ? landscapeReference : referenceResolution;
    float rw = reference.x > 0 ? reference.x : float(width);
    float rh = reference.y > 0 ? reference.y : float(height);
    float sx = float(width) / rw;
    float sy = float(height) / rh;
    if (scaleMode == ScaleMode::Expand) return std::min(sx, sy);
    float t = clamp01(matchWidthOrHeight);
    return std::exp2(std::log2(sx) * (1 - t) + std::log2(sy) * t);
}

void Canvas::onCreate() {
    if (registered_) return;
    registry().push_back(this);
    registered_ = true;
}

void Canvas::onDestroy() {
    unregister();
}

void Canvas::unregister() {
    if (!registered_) return;
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    registered_ = false;
}

const std::vector<Canvas*>& Canvas::all() {
    return registry();
}

}  // namespace tvk
