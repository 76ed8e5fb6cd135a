#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/physics/physics_links.h"
#include "platform/physics/rigidbody.h"

namespace tvk {

// A constraint between the rigid body on its own object and `connectedBody`, or the world
// when no body is connected. It is built the moment it is added or its connected body
// changes, and removed the moment it is disabled or destroyed, so a joint made inside a
// physics step already acts in that step's simulation. When code moves the body of a joint
// to the world, the world side moves with it (an anchor pinned where it is carried to); a joint
// between two bodies keeps holding them as they were.
class Joint : public Component {
  public:
    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    // Null joins to the world. Setting the body it already joins changes nothing, so the
    // offset held since the joint was made is kept.
    void setConnectedBody(Rigidbody* body);

    // The constraint is in the world. A joint whose connected body has been destroyed
    // holds nothing.
    bool isJoined() const { return link_.joint != nullptr; }

    void remapRefs(const RefMap& map) override { connectedBody_.remap(map); }

    enum class Kind { Fixed, Hinge };
    virtual Kind kind() const = 0;

  protected:
    void onEnable() final;
    void onDisable() final;
    void onDestroy() final;

  private:
    friend class PhysicsWorld;

    Ref<Rigidbody> connectedBody_;
    bool connectedSet_ = false;  // a body was given, as opposed to the world
    Unshared<JointLink> link_;
};

// Holds its body at the offset and angle it had from the other when the joint was made.
// When either body cannot turn (`freezeRotation`), only the offset is held, so the other
// can still swing about it.
class FixedJoint final : public Behaviour<FixedJoint, Joint> {
  public:
    Kind kind() const override { return Kind::Fixed; }
};

// Pins its body at `anchor` (in the object's own space) to the connected body or to that
// point in the world, leaving it free to turn about it.
class HingeJoint final : public Behaviour<HingeJoint, Joint> {
  public:
    Vec3 anchor{};  // read when the joint is built

    Kind kind() const override { return Kind::Hinge; }
};

}  // namespace tvk
