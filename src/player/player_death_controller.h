#pragma once

#include "platform/engine/component.h"

namespace tvk {

class Rigidbody;
class Renderer;
class GameObject;

// Ends the run when the ball touches the ground layer.
class PlayerDeathController : public Behaviour<PlayerDeathController> {
  public:
    Ref<GameObject> haloParticle;
    Ref<GameObject> explosionParticle;

    void onCreate() override;
    void onTriggerEnter(Collider& other) override;
    void remapRefs(const RefMap& map) override;

    void Die();
    bool dead() const { return isDead; }

  private:
    Ref<Rigidbody> rigid;
    bool isDead = false;
    Ref<Renderer> rend;
};

}  // namespace tvk
