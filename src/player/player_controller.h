#pragma once

#include "platform/engine/component.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"

namespace tvk {

class Rigidbody;
class FixedJoint;

// The whole control of the ball: fire the hook, hold to swing and push, release to let go.
class PlayerController : public Behaviour<PlayerController> {
  public:
    static Ref<PlayerController> instance;

    Ref<Rigidbody> hookRigid;
    Ref<FixedJoint> joint;
    bool hooked = false;
    bool gameStart = false;
    int distanceDivider = 6;
    bool canUseHook = true;

    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void remapRefs(const RefMap& map) override;

    void AttachHook(bool value);
    void Shot();
    void Hold();
    void Remove();
    Routine waitForHook();

    Rigidbody* body() const { return rigid.get(); }
    // The hook was last put back on the ball and has not flown or caught since.
    bool hookResting() const { return hookResting_; }
    float maxVelocity() const { return maxVel; }

  private:
    Ref<Rigidbody> rigid;
    float maxVel = 13;
    bool hookResting_ = true;

    void hookToBall();
};

}  // namespace tvk
