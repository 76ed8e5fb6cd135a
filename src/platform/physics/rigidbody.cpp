/*
 * Velocities are read from the Box2D body while there is one, otherwise from stored values, which
 * addBody hands to a new dynamic body and removeBody refreshes from the old one.
 */
#include "platform/physics/rigidbody.h"

#include <box2d/box2d.h>

#include "platform/physics/physics_world.h"

namespace tvk {

Vec3 Rigidbody::velocity() const {
    if (!link_.body) return kinematic_ ? Vec3{} : velocity_;
    b2Vec2 v = link_.body->GetLinearVelocity();
    return {v.x, v.y, 0};
}

void Rigidbody::setVelocity(Vec3 v) {
    if (kinematic_) return;
    velocity_ = {v.x, v.y, 0};
    if (link_.body) link_.body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody::angularVelocity() const {
    if (!link_.body) return kinematic_ ? 0.f : angularVelocity_;
    return link_.body->GetAngularVelocity();
}

void Rigidbody::setAngularVelocity(float radiansPerSecond) {
    if (kinematic_) return;
    angularVelocity_ = radiansPerSecond;
    if (link_.body) link_.body->SetAngularVelocity(radiansPerSecond);
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    // Must be set before applyBodyType, which reads it to choose the Box2D type.
    kinematic_ = kinematic;
    if (kinematic) {
        // Without this, a body built after a switch back to dynamic would resume its old motion.
        velocity_ = {};
        angularVelocity_ = 0;
    }
    if (link_.world) link_.world->applyBodyType(*this);
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(engine())) world->addBody(*this);
}

void Rigidbody::onDisable() {
    if (link_.world) link_.world->removeBody(*this);
}

void Rigidbody::onDestroy() {
    // Does nothing if onDisable already removed the body, since removal unlinks it.
    if (link_.world) link_.world->removeBody(*this);
}

}  // namespace tvk
