#include "platform/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/det_math.h"
#include "platform/physics/world_support.h"

namespace tvk {

using namespace physics_detail;

namespace {

// Box2D divides by a shape's area; a shape scaled to nothing keeps this much of it.
constexpr float kMinExtent = 0.0025f;
// Relative poses recomputed from transforms drift by rounding; only a real change rebuilds.
constexpr float kKeyTolerance = 1e-4f;

bool sameFixture(const FixtureKey& x, const FixtureKey& y) {
    auto near = [](float a, float b) { return std::abs(a - b) <= kKeyTolerance; };
    return x.kind == y.kind && x.sensor == y.sensor && near(x.a, y.a) && near(x.b, y.b) &&
           near(x.cx, y.cx) && near(x.cy, y.cy) && near(x.angle, y.angle);
}

}  // namespace

void PhysicsWorld::addCollider(Collider& c) {
    ColliderLink& l = c.link_;
    if (l.world) return;
    l.world = this;
    l.index = uint32_t(colliders_.size());
    colliders_.push_back(&c);
    // A collider is listed as changed at most once a step: with room for every collider,
    // a step that moves more of them than any step before does not grow the lists mid-game.
    if (changed_.capacity() < colliders_.size()) {
        changed_.reserve(colliders_.capacity());
        syncing_.reserve(colliders_.capacity());
    }
    attach(c);
    c.gameObject().watch(c);
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderLink& l = c.link_;
    if (l.world != this) return;
    detach(c);
    triggers_.forget(c);
    c.gameObject().unwatch(c);
    if (l.changed) std::erase(changed_, &c);
    swapRemove(colliders_, c);
    unlink(l);
}

void PhysicsWorld::markChanged(Collider& c) {
    ColliderLink& l = c.link_;
    if (l.world != this || l.changed) return;
    l.changed = true;
    changed_.push_back(&c);
}

void PhysicsWorld::attach(Collider& c) {
    ColliderLink& l = c.link_;
    GameObject& o = c.gameObject();
    l.carrier = carrierOf(o);
    l.structure = structureStamp();
    l.version = o.transformVersion();
    l.shape = c.shape();
    l.center = c.center_;
    l.isTrigger = c.isTrigger_;
    b2Body* body;
    if (l.carrier) {
        body = l.carrier->link_.body;
    } else {
        applyFilter(c);
        body = &staticBodyFor(c);
    }
    l.key = fixtureKey(c);
    l.keyScale = o.lossyScale();
    buildFixture(c, *body);
    if (l.carrier) applyMass(*l.carrier);
}

void PhysicsWorld::detach(Collider& c, bool updateMass) {
    ColliderLink& l = c.link_;
    Rigidbody* carrier = l.carrier;
    if (l.fixture && !carrier) {
        wakeTouching(l.fixture);
        l.fixture->GetBody()->DestroyFixture(l.fixture);
    } else if (l.fixture && carrier && carrier->link_.body) {
        wakeTouching(carrier->link_.body);
        carrier->link_.body->DestroyFixture(l.fixture);
    }
    unlistSensor(c);
    l.fixture = nullptr;
    l.carrier = nullptr;
    countNonDynamic(c);
    if (carrier && updateMass) applyMass(*carrier);
}

void PhysicsWorld::syncChangedColliders() {
    if (changed_.empty()) return;
    // In the order of the world's list, as a walk of every collider would take them: fixtures
    // rebuilt in another order would make Box2D meet their contacts in another order.
    syncing_.swap(changed_);
    std::sort(syncing_.begin(), syncing_.end(),
              [](const Collider* a, const Collider* b) { return a->link_.index < b->link_.index; });
    for (Collider* c : syncing_)
        c->link_.changed = false;
    for (Collider* c : syncing_)
        syncCollider(*c);
    for (Collider* c : syncing_) {
        // Without a body while its object is inactive: looked at again every step.
        if (!c->link_.fixture) markChanged(*c);
    }
    syncing_.clear();
}

void PhysicsWorld::syncCollider(Collider& c) {
    ColliderLink& l = c.link_;
    GameObject& o = c.gameObject();
    if (!l.fixture) {
        // Its body went while the collider stayed; it takes part again.
        if (o.activeInHierarchy()) attach(c);
        return;
    }
    if (l.layer != o.layer() || l.matrixVersion != matrixVersion_) {
        applyFilter(c);
        l.fixture->Refilter();
        applyPresence(c);
        countNonDynamic(c);
    }
    ColliderShape shape = c.shape();
    uint64_t v = o.transformVersion();
    bool fieldsChanged = shape != l.shape || c.center_ != l.center || c.isTrigger_ != l.isTrigger;
    if (v == l.version && !fieldsChanged) return;
    // A collider on its body's own object, or on a direct child of it, keeps that body
    // while it moves; only other moves can change which body carries it.
    bool carrierKept =
        l.carrier && (&l.carrier->gameObject() == &o || &l.carrier->gameObject() == o.parent());
    if (v != l.version && !carrierKept && l.structure != structureStamp()) {
        if (carrierOf(o) != l.carrier) {
            // Moved into or out of a rigid body's hierarchy.
            detach(c);
            attach(c);
            return;
        }
        l.structure = structureStamp();
    }
    l.version = v;
    l.shape = shape;
    l.center = c.center_;
    l.isTrigger = c.isTrigger_;
    // Out of the broad-phase a static shape touches nothing and reports nothing: it is put
    // in place when it takes part again.
    if (!l.carrier && l.fixture->GetBody() == parked_ && !fieldsChanged) return;
    // A shape on its own body's object keeps its place in that body as the object moves:
    // only a new scale (or new fields) can change it.
    bool onOwnObject = l.carrier && &l.carrier->gameObject() == &o;
    Vec3 scale = o.lossyScale();
    if (onOwnObject && !fieldsChanged && scale == l.keyScale) return;
    l.keyScale = scale;
    FixtureKey key = fixtureKey(c);
    // A static shape's place comes straight from its object's transform, with no drift to
    // allow for.
    if (l.carrier ? sameFixture(key, l.key) : key == l.key) return;
    l.key = key;
    rebuildFixture(c, *l.fixture->GetBody());
}

void PhysicsWorld::rebuildFixture(Collider& c, b2Body& body) {
    ColliderLink& l = c.link_;
    if (l.carrier) {
        wakeTouching(&body);
    } else {
        wakeTouching(l.fixture);
    }
    // A static shape that stays on its body and keeps its kind takes its new place in
    // place: destroying it would walk the static body's whole list of shapes. Box2D then
    // steps as if it had been made again; so do the triggers, in their list's order.
    if (!l.carrier && l.fixture->GetBody() == &body && l.fixture->IsSensor() == l.key.sensor) {
        b2PolygonShape box;
        b2CircleShape circle;
        applyFilter(c);
        if (body.SetFixtureShape(l.fixture, &shapeOf(l.key, box, circle))) {
            unlistSensor(c);
            if (l.key.sensor) listSensor(c);
            countNonDynamic(c);
            return;
        }
    }
    l.fixture->GetBody()->DestroyFixture(l.fixture);
    unlistSensor(c);
    l.fixture = nullptr;
    buildFixture(c, body);
    if (l.carrier) applyMass(*l.carrier);
}

const b2Shape& PhysicsWorld::shapeOf(const FixtureKey& k, b2PolygonShape& box,
                                     b2CircleShape& circle) {
    if (k.kind == ColliderShape::Kind::Box) {
        box.SetAsBox(k.a, k.b, {k.cx, k.cy}, k.angle);
        return box;
    }
    circle.m_radius = k.a;
    circle.m_p = {k.cx, k.cy};
    return circle;
}

FixtureKey PhysicsWorld::fixtureKey(const Collider& c) const {
    const GameObject& o = c.gameObject();
    Vec3 s = o.lossyScale();
    s = {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
    // The collider's place in the frame of the body it is part of; the static body stands
    // at the origin.
    Pose2 rel = planarPose(o);
    if (Rigidbody* carrier = c.link_.carrier) {
        Pose2 bp = planarPose(carrier->gameObject());
        Pose2 cp = planarPose(o);
        float dx = cp.x - bp.x, dy = cp.y - bp.y;
        float cs = 1, sn = 0;
        detSinCos(bp.angle, sn, cs);
        rel = {dx * cs + dy * sn, -dx * sn + dy * cs, cp.angle - bp.angle};
    }
    Vec3 center = c.center_.scaled(s);
    float cs = 1, sn = 0;
    detSinCos(rel.angle, sn, cs);
    FixtureKey k;
    k.cx = rel.x + center.x * cs - center.y * sn;
    k.cy = rel.y + center.x * sn + center.y * cs;
    k.angle = rel.angle;
    k.sensor = c.isTrigger_;
    ColliderShape shape = c.shape();
    k.kind = shape.kind;
    if (shape.kind == ColliderShape::Kind::Box) {
        k.a = std::max(kMinExtent, std::abs(shape.size.x) * s.x * 0.5f);
        k.b = std::max(kMinExtent, std::abs(shape.size.y) * s.y * 0.5f);
    } else {
        k.a = std::max(kMinExtent, std::abs(shape.radius) * std::max(s.x, s.y));
    }
    return k;
}

void PhysicsWorld::buildFixture(Collider& c, b2Body& body) {
    ColliderLink& l = c.link_;
    applyFilter(c);
    const FixtureKey& k = l.key;
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    def.shape = &shapeOf(k, box, circle);
    def.density = 1;
    def.friction = 0.6f;
    def.isSensor = k.sensor;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    l.fixture = body.CreateFixture(&def);
    if (k.sensor) listSensor(c);
    countNonDynamic(c);
}

b2Body& PhysicsWorld::staticBodyFor(const Collider& c) const {
    // A static shape whose layer meets no layer can touch nothing and report nothing: it
    // stays out of the broad-phase, where moving it would cost a search for new pairs.
    return c.link_.mask != 0 ? *anchor_ : *parked_;
}

void PhysicsWorld::applyPresence(Collider& c) {
    ColliderLink& l = c.link_;
    if (l.carrier || !l.fixture) return;
    b2Body& body = staticBodyFor(c);
    if (l.fixture->GetBody() == &body) return;
    // Where it stands now: a parked shape was left where it was.
    l.keyScale = c.gameObject().lossyScale();
    l.key = fixtureKey(c);
    rebuildFixture(c, body);
}

void PhysicsWorld::listSensor(Collider& c) {
    ColliderLink& l = c.link_;
    if (l.sensor) return;
    l.sensor = true;
    l.sensorIndex = uint32_t(sensors_.size());
    sensors_.push_back(&c);
}

void PhysicsWorld::unlistSensor(Collider& c) {
    ColliderLink& l = c.link_;
    if (!l.sensor) return;
    l.sensor = false;
    uint32_t i = l.sensorIndex;
    sensors_[i] = sensors_.back();
    sensors_.pop_back();
    if (i < sensors_.size()) sensors_[i]->link_.sensorIndex = i;
}

void PhysicsWorld::applyFilter(Collider& c) {
    ColliderLink& l = c.link_;
    l.layer = c.gameObject().layer();
    // A layer number outside the table behaves as the default layer.
    int index = (l.layer >= 0 && l.layer < kLayerCount) ? l.layer : 0;
    l.category = 1u << index;
    l.mask = matrix_[size_t(index)];
    l.matrixVersion = matrixVersion_;
}

void PhysicsWorld::countNonDynamic(Collider& c) {
    ColliderLink& l = c.link_;
    uint32_t category = 0;
    if (l.fixture && l.fixture->GetBody()->GetType() != b2_dynamicBody) category = l.category;
    if (category == l.nonDynamicCategory) return;
    if (uint32_t was = l.nonDynamicCategory) {
        if (--nonDynamicCount_[size_t(std::countr_zero(was))] == 0) nonDynamicLayers_ &= ~was;
    }
    if (category) {
        if (nonDynamicCount_[size_t(std::countr_zero(category))]++ == 0)
            nonDynamicLayers_ |= category;
    }
    l.nonDynamicCategory = category;
}

}  // namespace tvk
