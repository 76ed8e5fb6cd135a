#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/physics_links.h"

namespace tvk {

class Rigidbody;

// A shape in the x-y plane. It is part of the nearest rigid body on its object or an
// ancestor; without one it is static, and code that moves its object (or an ancestor)
// moves it. A trigger collides with nothing and reports overlaps instead.
//
// Only the in-plane part of the object's rotation turns the shape: a tilt about x or y is
// for drawing.
class Collider : public Component {
  public:
    // Fields the scene sets; changes take effect at the next physics step.
    bool isTrigger = false;
    Vec3 center{};  // offset in the object's own space, scaled with it

    // The body the shape is part of; null while it is static or not in a world.
    Rigidbody* attachedRigidbody() const { return link_.carrier; }
    // It takes part in a physics world.
    bool inWorld() const { return link_.fixture != nullptr; }

    virtual ColliderShape shape() const = 0;

  protected:
    void onEnable() final;
    void onDisable() final;
    void onDestroy() final;

  private:
    friend class PhysicsWorld;
    friend class TriggerReports;
    friend class OverlapQuery;

    Unshared<ColliderLink> link_;
};

// A box; x and y of `size` are used, scaled by the object's world scale.
class BoxCollider final : public Behaviour<BoxCollider, Collider> {
  public:
    Vec3 size{1, 1, 1};

    ColliderShape shape() const override {
        return {.kind = ColliderShape::Kind::Box, .size = size, .radius = 0};
    }
};

// A circle, scaled by the larger of the object's x and y world scale.
class SphereCollider final : public Behaviour<SphereCollider, Collider> {
  public:
    float radius = 0.5f;

    ColliderShape shape() const override {
        return {.kind = ColliderShape::Kind::Circle, .size = {}, .radius = radius};
    }
};

}  // namespace tvk
