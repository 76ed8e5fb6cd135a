#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/material.h"

namespace tvk {

enum class MeshShape { Box, Sphere, Quad };

// Draws its object's shape with a material. Switching the component off hides it.
class Renderer : public Behaviour<Renderer> {
  public:
    MeshShape shape = MeshShape::Box;

    void setSharedMaterial(std::shared_ptr<Material> m) {
        material_ = std::move(m);
        ownsMaterial_ = false;
    }
    const Material& sharedMaterial() const;
    // The renderer's own material: made from the shared one at the first use, then reused,
    // so changing it never touches another renderer.
    Material& material();

    Renderer() = default;
    Renderer(const Renderer& o) : Behaviour(o), shape(o.shape), material_(o.material_) {}

  private:
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
};

class SpriteRenderer : public Behaviour<SpriteRenderer> {
  public:
    std::shared_ptr<const Sprite> sprite;
    Rgba color{1, 1, 1, 1};
    Vec2 size{1, 1};  // world units
};

// A line through its points in world space; the rope uses two.
class LineRenderer : public Behaviour<LineRenderer> {
  public:
    std::array<Vec3, 2> positions{};
    float width = 0.1f;
    Rgba color{1, 1, 1, 1};
    void setPosition(int index, Vec3 p) { positions[size_t(index) & 1] = p; }
};

class Camera : public Behaviour<Camera> {
  public:
    static Ref<Camera> main;

    Rgba backgroundColor{0, 0, 0, 1};
    float fieldOfView = 60;  // vertical, degrees
    // A window narrower than this aspect keeps the horizontal view it would have at this
    // aspect, so a portrait window still shows what lies ahead; 0 keeps the vertical view.
    float minAspect = 0;
    float nearClip = 0.3f;
    float farClip = 1000;

    void onCreate() override;
    // The vertical field of view, in degrees, for a window of this aspect (width / height).
    float verticalFieldOfView(float aspect) const;
};

// The scene's fog and light, one per scene.
class RenderSettings : public Behaviour<RenderSettings> {
  public:
    static Ref<RenderSettings> current;

    bool fog = true;
    Rgba fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStart = 20;
    float fogEnd = 120;
    Rgba ambientLight{0.4f, 0.4f, 0.4f, 1};
    Vec3 lightDirection{-0.3f, -1, 0.5f};

    void onCreate() override { current = this; }
};

}  // namespace tvk
