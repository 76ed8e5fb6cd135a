// The world, its step and its bodies; colliders and joints have files of their own.
#include "platform/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/physics/world_support.h"

namespace tvk {

using namespace physics_detail;

// Box2D calls back here when it destroys joints with a body, and to filter new contacts.
class PhysicsWorld::Listener final : public b2DestructionListener, public b2ContactFilter {
  public:
    void SayGoodbye(b2Joint* joint) override { jointGone(joint); }
    void SayGoodbye(b2Fixture* fixture) override { fixtureGone(fixture); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return shouldCollide(a, b); }
};

PhysicsWorld::PhysicsWorld()
    : listener_(std::make_unique<Listener>()),
      world_(std::make_unique<b2World>(b2Vec2(0.f, -9.81f))) {
    world_->SetDestructionListener(listener_.get());
    world_->SetContactFilter(listener_.get());
    // Nothing pushes a body: forces are never applied, so there are none to clear.
    world_->SetAutoClearForces(false);
    // Triggers are judged after each step, where the bodies then stand (TriggerReports):
    // Box2D's own test of them at the start of the step would never be read.
    world_->SetSensorContactTests(false);
    b2BodyDef def;
    anchor_ = world_->CreateBody(&def);
    def.enabled = false;
    parked_ = world_->CreateBody(&def);
    matrix_.fill(~0u);
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive a replaced world: leave them unlinked, not dangling.
    for (Rigidbody* rb : bodies_)
        unlink(rb->link_);
    for (Collider* c : colliders_) {
        c->gameObject().unwatch(*c);
        unlink(c->link_);
    }
    for (Joint* j : joints_)
        unlink(j->link_);
}

PhysicsWorld* PhysicsWorld::of(Engine& engine) {
    return dynamic_cast<PhysicsWorld*>(engine.physics());
}

void PhysicsWorld::setGravity(Vec3 g) {
    world_->SetGravity({g.x, g.y});
    // Box2D leaves sleeping bodies asleep under a new gravity.
    for (Rigidbody* rb : bodies_)
        rb->link_.body->SetAwake(true);
}

Vec3 PhysicsWorld::gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y, 0};
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (collide) {
        matrix_[size_t(a)] |= 1u << b;
        matrix_[size_t(b)] |= 1u << a;
    } else {
        matrix_[size_t(a)] &= ~(1u << b);
        matrix_[size_t(b)] &= ~(1u << a);
    }
    ++matrixVersion_;
    for (Collider* c : colliders_)
        markChanged(*c);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return (matrix_[size_t(a)] >> b) & 1u;
}

int PhysicsWorld::bodyCount() const {
    return world_->GetBodyCount() - 2;
}

int PhysicsWorld::jointCount() const {
    return world_->GetJointCount();
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(float dt) {
    // No game code runs until the reports, so the lists hold still while they are walked.
    for (Rigidbody* rb : bodies_)
        syncBody(*rb);
    syncChangedColliders();
    auto moved = [](b2Body* b) {
        Rigidbody* rb = ownerOf(b);
        return rb && rb->link_.teleported;
    };
    for (Joint* j : joints_) {
        if (b2Joint* bj = j->link_.joint) {
            // A pin in the world goes where code put its body; a joint between two bodies
            // keeps holding, and pulls the other along.
            if (bj->GetBodyB() == anchor_ && moved(bj->GetBodyA())) rebuildJoint(*j);
        } else {
            buildJoint(*j);
        }
    }
    for (Rigidbody* rb : bodies_) {
        // A body that code put somewhere is drawn there, not swept across the jump.
        if (rb->interpolate && rb->link_.teleported) rb->hasDrawnPose_ = false;
        rb->link_.teleported = false;
    }

    world_->Step(dt, 8, 3);

    for (Rigidbody* rb : bodies_) {
        writeBack(*rb);
        if (!rb->interpolate) continue;
        Vec3 p = rb->gameObject().position();
        rb->drawnFrom_ = rb->hasDrawnPose_ ? rb->drawnTo_ : p;
        rb->drawnTo_ = p;
        rb->hasDrawnPose_ = true;
    }
    triggers_.collect(*world_, sensors_, nonDynamicLayers_);
    triggers_.deliver();
}

void PhysicsWorld::interpolate(float fraction) {
    for (Rigidbody* rb : bodies_) {
        if (!rb->interpolate) continue;
        GameObject& o = rb->gameObject();
        Vec3 p = o.position();
        // Moved by code since its last step: shown where it is.
        bool steady = rb->hasDrawnPose_ && p == rb->drawnTo_;
        o.setDrawOffset(steady ? (rb->drawnFrom_ - rb->drawnTo_) * (1 - fraction) : Vec3{});
    }
}

void PhysicsWorld::forget(GameObject& object) {
    // The components unlink themselves when destroyed; this catches any that could not.
    for (const auto& comp : object.components()) {
        if (auto* j = componentCast<Joint>(comp.get()); j && j->link_.world == this)
            removeJoint(*j);
    }
    for (const auto& comp : object.components()) {
        if (auto* c = componentCast<Collider>(comp.get()); c && c->link_.world == this)
            removeCollider(*c);
    }
    for (const auto& comp : object.components()) {
        if (auto* rb = componentCast<Rigidbody>(comp.get()); rb && rb->link_.world == this)
            removeBody(*rb);
    }
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(Rigidbody& rb) {
    BodyLink& l = rb.link_;
    if (l.world) return;
    l.world = this;
    l.index = uint32_t(bodies_.size());
    bodies_.push_back(&rb);
    ++bodyStamp_;

    GameObject& o = rb.gameObject();
    Pose2 p = planarPose(o);
    b2BodyDef def;
    def.type = rb.kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position = {p.x, p.y};
    def.angle = p.angle;
    if (!rb.kinematic_) {
        def.linearVelocity = {rb.velocity_.x, rb.velocity_.y};
        def.angularVelocity = rb.angularVelocity_;
    }
    def.gravityScale = rb.gravityScale;
    def.linearDamping = rb.drag;
    def.angularDamping = rb.angularDrag;
    def.fixedRotation = rb.freezeRotation;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    l.body = world_->CreateBody(&def);
    l.version = o.transformVersion();
    l.angle = p.angle;
    l.gravityScale = rb.gravityScale;
    l.drag = rb.drag;
    l.angularDrag = rb.angularDrag;

    adoptColliders(o, rb);
    applyMass(rb);
    // Joints that waited for this body.
    for (Joint* j : joints_) {
        if (!j->link_.joint) buildJoint(*j);
    }
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    BodyLink& l = rb.link_;
    if (l.world != this) return;
    std::vector<Collider*> carried;
    if (b2Body* b = l.body) {
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (Collider* c = colliderOf(f)) carried.push_back(c);
        }
        for (Collider* c : carried)
            detach(*c, false);
        // Kept for a later return of the body.
        b2Vec2 v = b->GetLinearVelocity();
        rb.velocity_ = {v.x, v.y, 0};
        rb.angularVelocity_ = b->GetAngularVelocity();
        // Joints on the body go with it; the listener unlinks them and they wait.
        wakeTouching(b);
        world_->DestroyBody(b);
    }
    swapRemove(bodies_, rb);
    unlink(l);
    ++bodyStamp_;
    // What the body carried falls to an ancestor's body or becomes static.
    for (Collider* c : carried) {
        if (c->link_.world != this) continue;
        if (c->gameObject().activeInHierarchy()) {
            attach(*c);
        } else {
            markChanged(*c);  // takes part again once its object is active
        }
    }
}

void PhysicsWorld::applyBodyType(Rigidbody& rb) {
    b2Body* b = rb.link_.body;
    if (!b) return;
    b->SetType(rb.kinematic_ ? b2_kinematicBody : b2_dynamicBody);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (Collider* c = colliderOf(f)) countNonDynamic(*c);
    }
    if (rb.kinematic_) {
        b->SetLinearVelocity({0, 0});
        b->SetAngularVelocity(0);
    }
    applyMass(rb);
    b->SetAwake(true);
}

void PhysicsWorld::applyMass(Rigidbody& rb) {
    BodyLink& l = rb.link_;
    b2Body* b = l.body;
    if (!b) return;
    l.mass = rb.mass;
    if (b->IsFixedRotation() != rb.freezeRotation) b->SetFixedRotation(rb.freezeRotation);
    l.freezeRotation = rb.freezeRotation;
    if (b->GetType() != b2_dynamicBody) return;
    // Fixtures have density 1; the mass is the scene's, the inertia scaled to match.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    float m = std::max(rb.mass, 1e-4f);
    float c2 = b2Dot(md.center, md.center);
    if (b->GetFixtureList() && md.mass > 0) {
        md.I = (md.I - md.mass * c2) * (m / md.mass) + m * c2;
    } else {
        // Without shapes it still turns, like a small disc.
        md.center.SetZero();
        md.I = 0.1f * m;
    }
    md.mass = m;
    b->SetMassData(&md);
}

void PhysicsWorld::syncBody(Rigidbody& rb) {
    BodyLink& l = rb.link_;
    b2Body* b = l.body;
    if (!b) return;
    if (rb.gravityScale != l.gravityScale) {
        b->SetGravityScale(rb.gravityScale);
        l.gravityScale = rb.gravityScale;
        b->SetAwake(true);
    }
    if (rb.drag != l.drag) {
        b->SetLinearDamping(rb.drag);
        l.drag = rb.drag;
    }
    if (rb.angularDrag != l.angularDrag) {
        b->SetAngularDamping(rb.angularDrag);
        l.angularDrag = rb.angularDrag;
    }
    if (rb.mass != l.mass || rb.freezeRotation != l.freezeRotation) applyMass(rb);

    GameObject& o = rb.gameObject();
    uint64_t v = o.transformVersion();
    if (v == l.version) return;
    l.version = v;
    Vec3 position = o.position();
    Quat rotation = o.rotation();
    // Bit for bit: a zero of the other sign may turn the angle by a half turn.
    // (A copy rather than std::bit_cast, which the browser's C++ library lacks.)
    auto bits = [](Quat q) {
        static_assert(sizeof(Quat) == sizeof(std::array<uint32_t, 4>));
        std::array<uint32_t, 4> out{};
        std::memcpy(out.data(), &q, sizeof out);
        return out;
    };
    if (!l.rotationRead || bits(rotation) != bits(l.rotation)) {
        l.rotation = rotation;
        l.rotationAngle = planarAngle(rotation);
        l.rotationRead = true;
    }
    Pose2 p{position.x, position.y, l.rotationAngle};
    b2Vec2 at = b->GetPosition();
    if (p.x == at.x && p.y == at.y && sameAngle(p.angle, l.angle)) return;
    // Code moved the object: the body goes there, keeping its velocity.
    b->SetTransform({p.x, p.y}, p.angle);
    b->SetAwake(true);
    l.angle = p.angle;
    l.teleported = true;
}

void PhysicsWorld::writeBack(Rigidbody& rb) {
    BodyLink& l = rb.link_;
    b2Body* b = l.body;
    if (!b || b->GetType() != b2_dynamicBody || !b->IsAwake()) return;
    GameObject& o = rb.gameObject();
    b2Vec2 p = b->GetPosition();
    Vec3 now = o.position();
    if (p.x != now.x || p.y != now.y) o.setPosition({p.x, p.y, now.z});
    float a = b->GetAngle();
    if (a != l.angle) {
        // Turning about z on top of the object's own rotation keeps any tilt it was given.
        o.setRotation(Quat::axisAngle({0, 0, 1}, (a - l.angle) * 180.f / kPi) * o.rotation());
        l.angle = a;
    }
    l.version = o.transformVersion();
}

Rigidbody* PhysicsWorld::carrierOf(const GameObject& o) const {
    for (const GameObject* p = &o; p; p = p->parent()) {
        for (const auto& comp : p->components()) {
            auto* rb = componentCast<Rigidbody>(comp.get());
            if (rb && rb->alive() && rb->link_.body && rb->link_.world == this) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::adoptColliders(GameObject& o, Rigidbody& rb) {
    if (carrierOf(o) == &rb) {
        for (const auto& comp : o.components()) {
            auto* c = componentCast<Collider>(comp.get());
            if (!c || c->link_.world != this || c->link_.carrier == &rb) continue;
            detach(*c);
            attach(*c);
        }
    }
    for (GameObject* child : o.children())
        adoptColliders(*child, rb);
}

// ---------------------------------------------------------------- Box2D callbacks

void PhysicsWorld::jointGone(b2Joint* joint) {
    if (auto* j = reinterpret_cast<Joint*>(joint->GetUserData().pointer)) j->link_.joint = nullptr;
}

void PhysicsWorld::fixtureGone(b2Fixture* fixture) {
    if (Collider* c = colliderOf(fixture); c && c->link_.fixture == fixture) {
        c->link_.fixture = nullptr;
        if (c->link_.world) c->link_.world->countNonDynamic(*c);
    }
}

bool PhysicsWorld::shouldCollide(b2Fixture* a, b2Fixture* b) {
    Collider* ca = colliderOf(a);
    Collider* cb = colliderOf(b);
    return ca && cb && layersMeet(ca->link_, cb->link_);
}

}  // namespace tvk
