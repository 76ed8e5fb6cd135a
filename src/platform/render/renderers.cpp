#include "platform/render/renderers.h"

#include <cmath>

#include "platform/engine/game_object.h"

namespace tvk {

Ref<Camera> Camera::main;
Ref<RenderSettings> RenderSettings::current;

void Camera::onCreate() {
    if (!main || gameObject().tag() == "MainCamera") main = this;
}

float Camera::verticalFieldOfView(float aspect) const {
    if (minAspect <= 0 || aspect <= 0 || aspect >= minAspect) return fieldOfView;
    constexpr float kRad = 3.14159265f / 180.f;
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
    if (!ownsMaterial_) {
        material_ = std::make_shared<Material>(sharedMaterial());
        ownsMaterial_ = true;
    }
    return *material_;
}

}  // namespace tvk
