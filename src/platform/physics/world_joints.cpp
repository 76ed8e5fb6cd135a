#include "platform/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/physics/world_support.h"

namespace tvk {

using namespace physics_detail;

void PhysicsWorld::addJoint(Joint& j) {
    JointLink& l = j.link_;
    if (l.world) return;
    l.world = this;
    // Taken before the push, so it names the slot the pointer lands in: with three joints listed,
    // the new one gets 3. swapRemove relies on it.
    l.index = uint32_t(joints_.size());
    joints_.push_back(&j);
    buildJoint(j);
}

void PhysicsWorld::removeJoint(Joint& j) {
    JointLink& l = j.link_;
    if (l.world != this) return;
    dropJoint(j);
    // Must come before unlink, which resets the index this looks up.
    swapRemove(joints_, j);
    unlink(l);
}

void PhysicsWorld::rebuildJoint(Joint& j) {
    // buildJoint returns early while link_.joint is set, so the old joint has to go first.
    dropJoint(j);
    buildJoint(j);
}

void PhysicsWorld::dropJoint(Joint& j) {
    if (b2Joint* bj = j.link_.joint) {
        j.link_.joint = nullptr;
        world_->DestroyJoint(bj);
    }
}

bool PhysicsWorld::buildJoint(Joint& j) {
    JointLink& l = j.link_;
    if (l.joint) return true;
    GameObject& o = j.gameObject();
    Rigidbody* own = o.getComponent<Rigidbody>();
    if (!own || !own->link_.body) return false;
    b2Body* a = own->link_.body;
    b2Body* b = anchor_;
    Rigidbody* other = nullptr;
    if (j.connectedSet_) {
        other = j.connectedBody_.get();
        if (!other || other == own || !other->link_.body) return false;
        b = other->link_.body;
    }
    auto userData = reinterpret_cast<uintptr_t>(&j);
    // The anchor also carries the static world's shapes: a body pinned to the world still
    // collides with them.
    bool collide = b == anchor_;
    if (j.kind() == Joint::Kind::Fixed) {
        // A weld would also lock the other body's turning to one that cannot turn, and a
        // body held at a hinged one could then not swing; such a joint holds the offset.
        bool holdAngle = !own->freezeRotation && !(other && other->freezeRotation);
        if (holdAngle) {
            b2WeldJointDef def;
            def.Initialize(a, b, a->GetPosition());
            def.collideConnected = collide;
            def.userData.pointer = userData;
            l.joint = world_->CreateJoint(&def);
        } else {
            b2RevoluteJointDef def;
            def.Initialize(a, b, a->GetPosition());
            def.collideConnected = collide;
            def.userData.pointer = userData;
            l.joint = world_->CreateJoint(&def);
        }
    } else {
        const auto& hinge = static_cast<const HingeJoint&>(j);
        Vec3 at = o.position() + o.rotation().rotate(hinge.anchor.scaled(o.lossyScale()));
        b2RevoluteJointDef def;
        def.Initialize(a, b, {at.x, at.y});
        def.collideConnected = collide;
        def.userData.pointer = userData;
        l.joint = world_->CreateJoint(&def);
    }
    return true;
}

}  // namespace tvk
