#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/gl_camera.h"
#include "platform/render/renderers.h"
#include "platform/services/ads_client.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace tvk {

UiRect UiTransform::apply(const UiRect& r) const {
    Vec2 a = apply(r.x0, r.y0);
    Vec2 b = apply(r.x1, r.y1);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

UiTransform UiTransform::scaledAbout(float px, float py, float kx, float ky) const {
    // x -> parent(p + k (x - p)) = parent.s k x + parent.s (1 - k) p + parent.t
    return {sx * kx, sy * ky, sx * (1 - kx) * px + tx, sy * (1 - ky) * py + ty};
}

// The anchors and pivot count y upwards from the bottom, like the reference layout, while
// window pixels count downwards: the work is done upwards from the parent's bottom edge.
UiRect layoutRect(const UiRect& parent, const RectPlacement& rt, float scale) {
    float pw = parent.width();
    float ph = parent.height();
    float w = (rt.anchorMax.x - rt.anchorMin.x) * pw + rt.sizeDelta.x * scale;
    float h = (rt.anchorMax.y - rt.anchorMin.y) * ph + rt.sizeDelta.y * scale;
    float ax0 = rt.anchorMin.x * pw, ax1 = rt.anchorMax.x * pw;
    float ay0 = rt.anchorMin.y * ph, ay1 = rt.anchorMax.y * ph;
    float pivotX = parent.x0 + ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x * scale;
    float pivotUp = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y * scale;
    float left = pivotX - w * rt.pivot.x;
    float bottomUp = pivotUp - h * rt.pivot.y;
    return {left, parent.y1 - (bottomUp + h), left + w, parent.y1 - bottomUp};
}

Vec2 pivotPoint(const UiRect& rect, const RectPlacement& rt) {
    return {rect.x0 + rect.width() * rt.pivot.x, rect.y1 - rect.height() * rt.pivot.y};
}

namespace {

const Camera* mainCameraOf(const Engine& engine) {
    const Camera* main = Camera::main.get();
    if (main && &main->engine() == &engine) return main;
    for (const Camera* c : Camera::all()) {
        if (c->alive() && &c->engine() == &engine && c->gameObject().tag() == "MainCamera")
            return c;
    }
    return nullptr;
}

// The placement that puts the element over `world` in the window, whole inside `parent`;
// the given placement when the camera does not see the point.
RectPlacement overWorldPoint(const Engine& engine, Vec3 world, RectPlacement at,
                             const UiElement& parent) {
    const Camera* camera = mainCameraOf(engine);
    const int w = parent.windowWidth, h = parent.windowHeight;
    if (!camera || w <= 0 || h <= 0 || !(parent.scale > 0)) return at;
    Vec3 seen = camera->view(w, h).worldToScreen(world);
    if (!(seen.z > 0)) return at;
    int vx, vy, vw, vh;
    camera->viewportPixels(w, h, vx, vy, vw, vh);
    const float s = parent.scale;
    // Reference pixels from the parent's bottom left, as the anchors (0, 0) count them.
    float x = (seen.x + float(vx) - parent.rect.x0) / s + at.anchoredPosition.x;
    float y = (parent.rect.y1 - (seen.y + float(h - (vy + vh)))) / s + at.anchoredPosition.y;
    const float pw = parent.rect.width() / s, ph = parent.rect.height() / s;
    const float left = at.sizeDelta.x * at.pivot.x, right = at.sizeDelta.x - left;
    const float below = at.sizeDelta.y * at.pivot.y, above = at.sizeDelta.y - below;
    x = std::clamp(x, std::min(left, pw - right), std::max(left, pw - right));
    y = std::clamp(y, std::min(below, ph - above), std::max(below, ph - above));
    at.anchorMin = at.anchorMax = {0, 0};
    at.anchoredPosition = {x, y};
    return at;
}

bool underAnotherCanvas(const GameObject& o) {
    for (GameObject* p = o.parent(); p; p = p->parent()) {
        if (p->getComponent<Canvas>()) return true;
    }
    return false;
}

void walkChildren(const UiElement& parent, UiVisitor& visitor) {
    for (GameObject* child : parent.object->children()) {
        if (!child->alive() || !child->activeInHierarchy()) continue;
        UiElement e = parent;
        e.object = child;
        RectTransform* rt = nullptr;
        CanvasRenderer* cr = nullptr;
        for (auto& c : child->components()) {
            if (!c->alive()) continue;
            if (!rt) rt = dynamic_cast<RectTransform*>(c.get());
            if (!cr) cr = dynamic_cast<CanvasRenderer*>(c.get());
            if (auto* b = dynamic_cast<Button*>(c.get()); b && b->drawnDisabled()) e.dimmed = true;
        }
        // Without a RectTransform an object covers its parent's rectangle and scales about
        // its centre.
        Vec2 pivot{(parent.rect.x0 + parent.rect.x1) / 2, (parent.rect.y0 + parent.rect.y1) / 2};
        if (rt) {
            RectPlacement at = rt->placement(parent.landscape);
            if (rt->overWorldPoint)
                at = overWorldPoint(child->engine(), *rt->overWorldPoint, at, parent);
            e.rect = layoutRect(parent.rect, at, parent.scale);
            pivot = pivotPoint(e.rect, at);
        }
        Vec3 k = child->localScale();
        if (k.x != 1 || k.y != 1)
            e.transform = parent.transform.scaledAbout(pivot.x, pivot.y, k.x, k.y);
        if (cr) e.alpha *= cr->GetAlpha();
        visitor.visit(e);
        walkChildren(e, visitor);
    }
}

// The window less the banner's strip: a banner along the top or the bottom edge takes its
// height off that edge.
UiRect clearOf(const AdsClient* ads, UiRect window, int width, int height) {
    if (!ads) return window;
    AdArea banner = ads->bannerArea(width, height);
    if (banner.empty()) return window;
    if (banner.y0 <= window.y0)
        window.y0 = std::max(window.y0, banner.y1);
    else if (banner.y1 >= window.y1)
        window.y1 = std::min(window.y1, banner.y0);
    return window;
}

}  // namespace

void walkUi(Engine& engine, int width, int height, std::vector<Canvas*>& canvases,
            UiVisitor& visitor) {
    canvases.clear();
    for (Canvas* c : Canvas::all()) {
        if (!c->alive() || &c->engine() != &engine || !c->isActiveAndEnabled()) continue;
        if (underAnotherCanvas(c->gameObject())) continue;
        canvases.push_back(c);
    }
    // Insertion sort: stable like std::stable_sort, without its scratch buffer, and there
    // are only a handful of canvases.
    for (size_t i = 1; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        size_t j = i;
        for (; j > 0 && canvases[j - 1]->sortOrder > c->sortOrder; --j)
            canvases[j] = canvases[j - 1];
        canvases[j] = c;
    }

    for (Canvas* c : canvases) {
        // The root stands for the window: its own RectTransform and localScale are ignored.
        UiElement root;
        root.object = &c->gameObject();
        root.canvas = c;
        root.rect = {0, 0, float(width), float(height)};
        if (c->clearOfBanner)
            root.rect = clearOf(engine.services().find<AdsClient>(), root.rect, width, height);
        root.scale = c->scaleFor(width, height);
        root.landscape = c->landscapeFor(width, height);
        root.windowWidth = width;
        root.windowHeight = height;
        if (auto* cr = root.object->getComponent<CanvasRenderer>()) root.alpha = cr->GetAlpha();
        visitor.visit(root);
        walkChildren(root, visitor);
    }
}

}  // namespace tvk
