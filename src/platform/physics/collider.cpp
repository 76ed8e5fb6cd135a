/*
 * Enters a collider into its engine's physics world on enable and takes it out on disable or
 * destroy; field changes are only marked for the world.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics_world.h"

namespace tvk {

void Collider::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(engine())) world->addCollider(*this);
}

void Collider::onDisable() {
    if (link_.world) link_.world->removeCollider(*this);
}

void Collider::onDestroy() {
    if (link_.world) link_.world->removeCollider(*this);
}

void Collider::fieldsChanged() {
    if (link_.world) link_.world->markChanged(*this);
}

}  // namespace tvk
