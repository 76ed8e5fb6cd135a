#include "platform/render/renderers.h"

#include "platform/engine/game_object.h"

namespace tvk {

Ref<Camera> Camera::main;
Ref<RenderSettings> RenderSettings::current;

void Camera::onCreate() {
    if (!main || gameObject().tag() == "MainCamera") main = this;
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
