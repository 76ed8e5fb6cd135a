/*
 * Turns camera settings and a window size into pixel viewports and projections, keeps the list of
 * created cameras, and works out sprite boxes and renderer materials. A view is built in steps:
 * viewportPixels rounds the viewport to pixels, lensFor turns that rectangle's aspect into a field
 * of view and shift, and viewFrom joins both with an eye position. The list holds raw pointers, so
 * a camera has to leave it before its memory goes.
 */
#include "platform/render/renderers.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/render/gl_camera.h"

namespace tvk {

Ref<Camera> Camera::main;
Ref<RenderSettings> RenderSettings::current;

namespace {
// Built at the first call, so it does not depend on the order in which static objects are
// initialized.
std::vector<Camera*>& cameraRegistry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::onCreate() {
    // The first camera created becomes main; a later one takes over only with the tag, so the last
    // tagged one created wins.
    if (!main || gameObject().tag() == "MainCamera") main = this;
    if (!registered_) {
        cameraRegistry().push_back(this);
        registered_ = true;
    }
}

void Camera::onDestroy() {
    unregister();
}

Camera::~Camera() {
    unregister();
}

// Reached from both onDestroy and the destructor; the flag turns the second call into a no-op.
void Camera::unregister() {
    if (!registered_) return;
    auto& all = cameraRegistry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    registered_ = false;
}

const std::vector<Camera*>& Camera::all() {
    return cameraRegistry();
}

void Camera::viewportPixels(int screenWidth, int screenHeight, int& x, int& y, int& w,
                            int& h) const {
    float sw = float(std::max(screenWidth, 1));
    float sh = float(std::max(screenHeight, 1));
    float x0 = std::clamp(viewport.x, 0.f, 1.f), y0 = std::clamp(viewport.y, 0.f, 1.f);
    float x1 = std::clamp(viewport.x + viewport.w, 0.f, 1.f);
    float y1 = std::clamp(viewport.y + viewport.h, 0.f, 1.f);
    // Both edges are rounded and the size is their difference, so neighbouring viewports meet
    // without a gap: in a window 1281 wide, the halves cover 0 to 641 and 641 to 1281.
    x = int(std::lround(x0 * sw));
    y = int(std::lround(y0 * sh));
    w = std::max(int(std::lround(x1 * sw)) - x, 1);
    h = std::max(int(std::lround(y1 * sh)) - y, 1);
}

CameraView Camera::view(int screenWidth, int screenHeight) const {
    return viewFrom(gameObject().position(), screenWidth, screenHeight);
}

CameraView Camera::drawnView(int screenWidth, int screenHeight) const {
    return viewFrom(gameObject().drawnPosition(), screenWidth, screenHeight);
}

CameraView Camera::viewFrom(Vec3 eye, int screenWidth, int screenHeight) const {
    int x, y, w, h;
    viewportPixels(screenWidth, screenHeight, x, y, w, h);
    // The aspect is the viewport's, not the window's: the left half of 1280 x 720 gives 640 / 720.
    CameraLens lens = lensFor(float(w) / float(h));
    return makeCameraView(eye, gameObject().rotation(), lens.fieldOfView, nearClip, farClip, w, h,
                          lens.shift);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, int screenWidth, int screenHeight) const {
    int x, y, w, h;
    viewportPixels(screenWidth, screenHeight, x, y, w, h);
    // Screen pixels run from the top left; the viewport's origin is its bottom left.
    float top = float(std::max(screenHeight, 1)) - float(y + h);
    return view(screenWidth, screenHeight)
        .screenToWorld({screen.x - float(x), screen.y - top, screen.z});
}

Bounds SpriteRenderer::bounds() const {
    const GameObject& o = gameObject();
    Vec3 s = o.lossyScale();
    Vec3 half{size.x * s.x * 0.5f, size.y * s.y * 0.5f, 0};
    Quat q = o.rotation();
    // The box around a rotated rectangle: each rotated half-axis adds its absolute extent.
    Vec3 ax = q.rotate({half.x, 0, 0});
    Vec3 ay = q.rotate({0, half.y, 0});
    // A 2 x 1 quad turned 45 degrees about z has extents of 0.71 + 0.35 = 1.06, so its box is
    // about 2.12 wide and high.
    Vec3 extent{std::abs(ax.x) + std::abs(ay.x), std::abs(ax.y) + std::abs(ay.y),
                std::abs(ax.z) + std::abs(ay.z)};
    return {o.position(), extent * 2.f};
}

CameraLens Camera::lensFor(float aspect) const {
    CameraLens lens{verticalFieldOfView(aspect), {}};
    const float w = safeMax.x - safeMin.x, h = safeMax.y - safeMin.y;
    if (safeDistance <= 0 || w <= 0 || h <= 0 || aspect <= 0) return lens;
    // The smallest view of this shape around the safe area; the room it has to spare goes
    // to the sides as the pivot says.
    const float viewW = std::max(w, h * aspect), viewH = viewW / aspect;
    // For a 4 x 2 area centred on the axis and aspect 1, the view is 4 x 4 with 2 units of height
    // to spare. Pivot y 0.5 puts the bottom at -2 and the shift at 0; pivot y 0 puts them at -1
    // and 0.5.
    const float left = safeMin.x - (viewW - w) * safePivot.x;
    const float bottom = safeMin.y - (viewH - h) * safePivot.y;
    constexpr float kDeg = 180.f / 3.14159265f;
    lens.fieldOfView = 2 * std::atan(viewH * 0.5f / safeDistance) * kDeg;
    lens.shift = {(left + viewW * 0.5f) / (viewW * 0.5f), (bottom + viewH * 0.5f) / (viewH * 0.5f)};
    return lens;
}

float Camera::verticalFieldOfView(float aspect) const {
    if (minAspect <= 0 || aspect <= 0 || aspect >= minAspect) return fieldOfView;
    constexpr float kRad = 3.14159265f / 180.f;
    // The horizontal half-angle's tangent is the vertical one times the aspect, so this factor
    // holds it constant: 60 degrees with minAspect 1 becomes about 98 at aspect 0.5.
    float t = std::tan(fieldOfView * 0.5f * kRad) * minAspect / aspect;
    return 2 * std::atan(t) / kRad;
}

namespace {
const Material& defaultMaterial() {
    static const Material m;
    return m;
}
}  // namespace

const Material& Renderer::sharedMaterial() const {
    return material_ ? *material_ : defaultMaterial();
}

Material& Renderer::material() {
    // A copied renderer starts with the flag false, so its first call clones the material it
    // shares with its source.
    if (!ownsMaterial_) {
        material_ = std::make_shared<Material>(sharedMaterial());
        ownsMaterial_ = true;
    }
    return *material_;
}

}  // namespace tvk
