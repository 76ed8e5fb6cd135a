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
    // Changes take effect at the next physics step.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger) {
        isTrigger_ = trigger;
        fieldsChanged();
    }
    // Offset in the object's own space, scaled with it.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center) {
        center_ = center;
        fieldsChanged();
    }

    // The body the shape is part of; null while it is static or not in a world.
    Rigidbody* attachedRigidbody() const { return link_.carrier; }
    // It takes part in a physics world.
    bool inWorld() const { return link_.fixture != nullptr; }

    virtual ColliderShape shape() const = 0;

  protected:
    void onEnable() final;
    void onDisable() final;
    void onDestroy() final;
    void onObjectChanged() final { fieldsChanged(); }
    // What the shape is built from changed: the world looks at it in its next step.
    void fieldsChanged();

  private:
    friend class PhysicsWorld;
    friend class TriggerReports;
    friend class OverlapQuery;

    bool isTrigger_ = false;
    Vec3 center_{};
    Unshared<ColliderLink> link_;
};

// A box; x and y of `size` are used, scaled by the object's world scale.
class BoxCollider final : public Behaviour<BoxCollider, Collider> {
  public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 size) {
        size_ = size;
        fieldsChanged();
    }

    ColliderShape shape() const override {
        return {.kind = ColliderShape::Kind::Box, .size = size_, .radius = 0};
    }

  private:
    Vec3 size_{1, 1, 1};
};

// A circle, scaled by the larger of the object's x and y world scale.
class SphereCollider final : public Behaviour<SphereCollider, Collider> {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius;
        fieldsChanged();
    }

    ColliderShape shape() const override {
        return {.kind = ColliderShape::Kind::Circle, .size = {}, .radius = radius_};
    }

  private:
    float radius_ = 0.5f;
};

}  // namespace tvk
