/*
 * Adds a joint to the physics world while it is enabled and rebuilds it when its connected body
 * changes.
 */
#include "platform/physics/joints.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tvk {

void Joint::setConnectedBody(Rigidbody* body) {
    // A destroyed body also reads null, so `connectedSet_` is compared too: passing null then
    // still rebuilds the joint against the world.
    if (connectedSet_ == (body != nullptr) && connectedBody_.get() == body && link_.joint) return;
    connectedBody_ = body;
    connectedSet_ = body != nullptr;
    if (link_.world) link_.world->rebuildJoint(*this);
}

void Joint::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(engine())) world->addJoint(*this);
}

void Joint::onDisable() {
    if (link_.world) link_.world->removeJoint(*this);
}

void Joint::onDestroy() {
    if (link_.world) link_.world->removeJoint(*this);
}

}  // namespace tvk
