#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 size;  // full extent along each axis
};

class SpriteRenderer : public Behaviour<SpriteRenderer> {
  public:
    std::shared_ptr<const Sprite> sprite;
    Rgba color{1, 1, 1, 1};
    Vec2 size{1, 1};  // world units

    // The world-space box around the drawn quad, with its object's scale and rotation.
    Bounds bounds() const;
};

// A line through its points in world space (two make a straight one).
class LineRenderer : public Behaviour<LineRenderer> {
  public:
    std::array<Vec3, 2> positions{};
    float width = 0.1f;
    Rgba color{1, 1, 1, 1};
    void setPosition(int index, Vec3 p) { positions[size_t(index) & 1] = p; }
};

struct CameraView;

// A part of the window as fractions of it, from the bottom left.
struct ViewportRect {
    float x = 0, y = 0, w = 1, h = 1;
};

// How a camera projects in one window shape: its vertical field of view and how far the
// view's centre sits off the camera's axis, in halves of the view's width and height.
struct CameraLens {
    float fieldOfView = 60;  // vertical, degrees
    Vec2 shift{};
};

// Sees the scene from its object, looking along the local +z. The device draws every
// enabled camera on an active object, in increasing `depth`, each into its own viewport.
class Camera : public Behaviour<Camera> {
  public:
    static Ref<Camera> main;

    // What a camera does to its viewport before drawing: fill it with `backgroundColor`,
    // clear only the depth (draw over what lower cameras drew), or leave it as it is.
    enum class ClearFlags { SolidColor, Depth, Nothing };

    float depth = 0;  // drawing order among cameras: higher is later, so on top
    // The part of the window drawn into, as fractions from the bottom left: x, y, w, h.
    ViewportRect viewport;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    uint32_t cullingMask = 0xffffffffu;  // bit n set: objects on layer n are drawn
    Rgba backgroundColor{0, 0, 0, 1};
    float fieldOfView = 60;  // vertical, degrees
    // A window narrower than this aspect keeps the horizontal view it would have at this
    // aspect, so a portrait window still shows what lies ahead; 0 keeps the vertical view.
    float minAspect = 0;
    // The safe area, which replaces the two above when `safeDistance` is above 0: a
    // rectangle across the view at `safeDistance` units in front of the camera, from
    // `safeMin` to `safeMax` in units off the view axis (x right, y up). Every window shape
    // shows all of it and no more than its shape needs.
    float safeDistance = 0;
    Vec2 safeMin{};
    Vec2 safeMax{};
    // Where the safe area sits in a window of another shape: 0 at the left (bottom) edge
    // with the extra room on the right (top), 1 at the right (top) edge, 0.5 centred.
    Vec2 safePivot{0.5f, 0.5f};
    float nearClip = 0.3f;
    float farClip = 1000;

    Camera() = default;
    // A copy is registered when it is created, as the original was.
    Camera(const Camera& o)
        : Behaviour(o),
          depth(o.depth),
          viewport(o.viewport),
          clearFlags(o.clearFlags),
          cullingMask(o.cullingMask),
          backgroundColor(o.backgroundColor),
          fieldOfView(o.fieldOfView),
          minAspect(o.minAspect),
          safeDistance(o.safeDistance),
          safeMin(o.safeMin),
          safeMax(o.safeMax),
          safePivot(o.safePivot),
          nearClip(o.nearClip),
          farClip(o.farClip) {}
    ~Camera() override;

    void onCreate() override;
    void onDestroy() override;
    // The vertical field of view, in degrees, for a window of this aspect (width / height).
    float verticalFieldOfView(float aspect) const;
    // The projection for a window of this aspect (width / height).
    CameraLens lensFor(float aspect) const;
    // Its viewport in pixels of a screen of that size; at least one pixel each way.
    void viewportPixels(int screenWidth, int screenHeight, int& x, int& y, int& w, int& h) const;
    // What it sees on a screen of that size, pixels measured within its viewport.
    CameraView view(int screenWidth, int screenHeight) const;
    // The same from where the camera is drawn (see GameObject::drawnPosition): for drawing.
    CameraView drawnView(int screenWidth, int screenHeight) const;
    // A screen pixel (from the top left of the screen) at distance z along the view.
    Vec3 ScreenToWorldPoint(Vec3 screen, int screenWidth, int screenHeight) const;
    bool seesLayer(int layer) const {
        return layer >= 0 && layer < 32 && (cullingMask >> uint32_t(layer) & 1u) != 0;
    }

    // Every created camera of every engine, in creation order; callers filter by engine.
    static const std::vector<Camera*>& all();

  private:
    void unregister();
    CameraView viewFrom(Vec3 eye, int screenWidth, int screenHeight) const;
    bool registered_ = false;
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
