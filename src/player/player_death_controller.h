#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class Rigidbody;
class Renderer;
class SphereCollider;
class GameObject;

// Ends the run when the ball touches the ground layer, or leaves the corridor: behind the
// column the run starts at, behind the pillars still standing at its back, or out through the
// floor or the ceiling of a column that has no colliders any more (the trail behind the
// strip). Out there nothing would ever touch the ball again.
class PlayerDeathController : public Behaviour<PlayerDeathController> {
  public:
    Ref<GameObject> haloParticle;
    Ref<GameObject> explosionParticle;

    void onCreate() override;
    void onPhysicsStep() override;
    void onTriggerEnter(Collider& other) override;
    void remapRefs(const RefMap& map) override;

    void Die();
    bool dead() const { return isDead; }
    // The ball's body, centred at `p` with radius `r`, is outside the corridor the world
    // shows. False without a corridor in the scene.
    static bool outsideCorridor(Vec3 p, float r);

  private:
    Ref<Rigidbody> rigid;
    bool isDead = false;
    Ref<Renderer> rend;
    Ref<SphereCollider> shape_;  // the ball's sphere, once looked up
};

}  // namespace tvk
