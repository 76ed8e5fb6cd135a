#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_links.h"
#include "platform/physics/trigger_reports.h"

class b2World;
class b2Body;
class b2CircleShape;
class b2Fixture;
class b2Joint;
class b2PolygonShape;
class b2Shape;

namespace tvk {

class Collider;
class Joint;
class Rigidbody;

// The 2D simulation behind the scene's rigid bodies, colliders and joints.
//
// One step: the transforms that code changed since the last step are pushed into their
// bodies (a teleport), colliders whose object, layer or fields changed are rebuilt where
// their shape or place did (a static collider is a fixture of the one static body, so
// moving one rebuilds its fixture), Box2D steps, the dynamic bodies' positions and rotations are
// written back to their objects (z kept), and trigger overlaps are reported.
//
// Install it before the scene is loaded: components find the world when they are enabled.
class PhysicsWorld final : public PhysicsSystem {
  public:
    static constexpr int kLayerCount = LayerTable::kCount;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world, or null when it has none (or another kind).
    static PhysicsWorld* of(Engine& engine);
    static int layerIndex(std::string_view name) { return LayerTable::nameToLayer(name); }

    void setGravity(Vec3 g);
    Vec3 gravity() const;

    // Every pair of layers collides unless the scene says otherwise. Applies to solid
    // contacts and trigger reports alike.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    void step(float dt) override;
    void forget(GameObject& object) override;
    void interpolate(float fraction) override;

    // What the world holds, for tests and diagnostics.
    int bodyCount() const;  // the hidden static bodies not counted
    int jointCount() const;
    size_t triggerPairCount() const { return triggers_.pairCount(); }
    // The simulation itself, for benchmarks that step a copy of it.
    b2World& box2d() { return *world_; }

  private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    class Listener;

    // Registration, called by the components.
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void applyBodyType(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    // Its fields, its object's layer or a transform it depends on changed.
    void markChanged(Collider& c);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void rebuildJoint(Joint& j);

    // Bodies.
    void applyMass(Rigidbody& rb);
    void syncBody(Rigidbody& rb);
    void writeBack(Rigidbody& rb);
    Rigidbody* carrierOf(const GameObject& o) const;
    // Changes whenever a parent or a body does, so whatever carries a collider may have.
    uint64_t structureStamp() const { return GameObject::hierarchyStamp() + bodyStamp_; }
    void adoptColliders(GameObject& o, Rigidbody& rb);

    // Colliders.
    void attach(Collider& c);
    void detach(Collider& c, bool updateMass = true);
    void syncChangedColliders();
    void syncCollider(Collider& c);
    FixtureKey fixtureKey(const Collider& c) const;
    void buildFixture(Collider& c, b2Body& body);
    void applyFilter(Collider& c);
    void applyPresence(Collider& c);
    b2Body& staticBodyFor(const Collider& c) const;
    void rebuildFixture(Collider& c, b2Body& body);
    // The fixture's shape for a key, made in one of the two given.
    static const b2Shape& shapeOf(const FixtureKey& k, b2PolygonShape& box, b2CircleShape& circle);
    void countNonDynamic(Collider& c);
    void listSensor(Collider& c);
    void unlistSensor(Collider& c);

    // Joints.
    bool buildJoint(Joint& j);
    void dropJoint(Joint& j);

    template <class T>
    static void swapRemove(std::vector<T*>& list, T& item);
    static void jointGone(b2Joint* joint);
    static void fixtureGone(b2Fixture* fixture);
    static bool shouldCollide(b2Fixture* a, b2Fixture* b);

    std::unique_ptr<Listener> listener_;
    std::unique_ptr<b2World> world_;
    // The one static body of the static world: every collider no rigid body carries is a
    // fixture on it, and it is the world side of joints without a connected body.
    b2Body* anchor_ = nullptr;
    // Static shapes whose layer meets no layer wait here, out of the broad-phase.
    b2Body* parked_ = nullptr;
    std::array<uint32_t, kLayerCount> matrix_{};
    uint32_t matrixVersion_ = 1;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> changed_;  // to look at in the next step
    std::vector<Collider*> syncing_;
    std::vector<Collider*> sensors_;  // the colliders whose fixture is a sensor
    std::vector<Joint*> joints_;
    TriggerReports triggers_;
    uint64_t bodyStamp_ = 0;  // bumped when a body comes or goes
    // The layers that colliders on static or kinematic bodies are on now, and how many
    // each: a trigger whose layer meets none of them cannot overlap another non-dynamic
    // collider.
    uint32_t nonDynamicLayers_ = 0;
    std::array<uint32_t, kLayerCount> nonDynamicCount_{};
};

}  // namespace tvk
