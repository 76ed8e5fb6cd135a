#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/physics_links.h"

namespace tvk {

// A body the simulation moves: dynamic, or kinematic (moved only by code). Colliders on its
// object and on descendants without a rigid body of their own are parts of it. Motion is
// in the x-y plane; z is left as the object had it.
class Rigidbody final : public Behaviour<Rigidbody> {
  public:
    // Fields the scene sets; changes take effect at the next physics step.
    float mass = 1;
    float gravityScale = 1;
    float drag = 0;  // linear damping
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    // Drawn between its last two physics positions rather than at the last one, so it moves
    // smoothly in frames that run no step. Only drawing sees it.
    bool interpolate = false;

    // z is ignored on the way in and reads 0.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Radians per second about z.
    float angularVelocity() const;
    void setAngularVelocity(float radiansPerSecond);

    // A kinematic body stops where it is and from then on moves only when code moves its
    // object; velocities set on it are dropped.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);

    // It has a body in a physics world.
    bool inWorld() const { return link_.body != nullptr; }

  protected:
    void onEnable() final;
    void onDisable() final;
    void onDestroy() final;

  private:
    friend class PhysicsWorld;

    bool kinematic_ = false;
    // Kept for a body that is not built yet, and handed to it when it is.
    Vec3 velocity_{};
    float angularVelocity_ = 0;
    Unshared<BodyLink> link_;
    // Positions after the last two steps, for drawing; a move by code starts afresh.
    Vec3 drawnFrom_{};
    Vec3 drawnTo_{};
    bool hasDrawnPose_ = false;
};

}  // namespace tvk
