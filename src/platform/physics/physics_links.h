#pragma once

// The state the physics world keeps inside its components: which Box2D objects stand for
// them and what those were last built from. Only the world reads or writes it.

#include <cstdint>

#include "platform/engine/math.h"

class b2Body;
class b2Fixture;
class b2Joint;

namespace tvk {

class PhysicsWorld;
class Rigidbody;

// A component copy must never share Box2D objects with its source: the copy starts
// unlinked and builds its own when it is enabled.
template <class T>
struct Unshared : T {
    Unshared() = default;
    Unshared(const Unshared&) : T() {}
    Unshared& operator=(const Unshared&) = delete;
};

// A position and an angle (radians) in the x-y plane.
struct Pose2 {
    float x = 0, y = 0, angle = 0;
    bool operator==(const Pose2&) const = default;
};

struct BodyLink {
    PhysicsWorld* world = nullptr;
    b2Body* body = nullptr;
    uint32_t index = 0;       // in the world's list of bodies
    uint64_t version = 0;     // the object's transform version the body last matched
    float angle = 0;          // the body angle the object's rotation last matched
    bool teleported = false;  // moved by code in the current step: world pins follow
    // The object's rotation as last read, and its in-plane angle: code that moves a body
    // mostly leaves it turned as it was.
    Quat rotation{};
    float rotationAngle = 0;
    bool rotationRead = false;
    // Field values last applied to the body.
    float mass = 0, gravityScale = 0, drag = 0, angularDrag = 0;
    bool freezeRotation = false;
};

// The unscaled shape a collider asks for.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Circle };
    Kind kind = Kind::Box;
    Vec3 size{1, 1, 1};
    float radius = 0.5f;
    bool operator==(const ColliderShape&) const = default;
};

// The fixture as built: scaled extents, offset and angle in the body's frame.
struct FixtureKey {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    float a = 0, b = 0;  // half extents, or the radius in a
    float cx = 0, cy = 0, angle = 0;
    bool sensor = false;
    bool operator==(const FixtureKey&) const = default;
};

struct ColliderLink {
    PhysicsWorld* world = nullptr;
    // On the carrier's body; without a carrier on the world's anchor, placed where the
    // object stands.
    b2Fixture* fixture = nullptr;
    Rigidbody* carrier = nullptr;
    uint32_t index = 0;
    bool changed = false;  // in the world's list of colliders to look at in the next step
    bool sensor = false;   // in the world's list of triggers
    uint32_t sensorIndex = 0;
    uint64_t version = 0;
    // The world's structure stamp when the carrier was last found: while it holds, no
    // parent and no body changed, and neither did the carrier.
    uint64_t structure = 0;
    // Layer filter: contacts need (category of one & mask of the other) both ways.
    int layer = -1;
    uint32_t matrixVersion = 0;
    uint32_t category = 0, mask = 0;
    // The category this collider adds to the world's count of colliders on static and
    // kinematic bodies; 0 while its fixture is on a dynamic body or it has none.
    uint32_t nonDynamicCategory = 0;
    // The fields the fixture was built from.
    ColliderShape shape;
    Vec3 center{};
    bool isTrigger = false;
    FixtureKey key;
    Vec3 keyScale{};  // the object's world scale when the key was last worked out
};

// The collision matrix, as baked into two fixtures' filters.
inline bool layersMeet(const ColliderLink& a, const ColliderLink& b) {
    return (a.category & b.mask) != 0 && (b.category & a.mask) != 0;
}

struct JointLink {
    PhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    uint32_t index = 0;
};

}  // namespace tvk
