#pragma once

// Helpers shared by the parts of the physics world; not for use outside it.

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "platform/core/det_math.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_links.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tvk::physics_detail {

inline constexpr float kPi = 3.14159265358979f;

// Back to the state of a component no world knows.
template <class T>
void unlink(T& link) {
    link = T{};
}
template <class T>
void unlink(Unshared<T>& link) {
    unlink(static_cast<T&>(link));
}

// The in-plane angle of a rotation: where it turns the x axis, or the y axis when x points
// out of the plane.
inline float planarAngle(Quat q) {
    Vec3 ax = q.rotate({1, 0, 0});
    if (ax.x * ax.x + ax.y * ax.y > 1e-6f) return detAtan2(ax.y, ax.x);
    Vec3 ay = q.rotate({0, 1, 0});
    return detAtan2(-ay.x, ay.y);
}

inline Pose2 planarPose(const GameObject& o) {
    Vec3 p = o.position();
    return {p.x, p.y, planarAngle(o.rotation())};
}

inline bool sameAngle(float a, float b) {
    return std::abs(std::remainder(a - b, 2 * kPi)) <= 1e-6f;
}

// Scenery that code moves or removes does not wake what rests on it.
inline void wakeTouching(b2Body* b) {
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next)
        e->other->SetAwake(true);
}

// The same for one static shape: what rests on the shape, not on the rest of the world.
inline void wakeTouching(b2Fixture* f) {
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
        if (e->contact->GetFixtureA() == f || e->contact->GetFixtureB() == f)
            e->other->SetAwake(true);
    }
}

inline Rigidbody* ownerOf(b2Body* b) {
    return reinterpret_cast<Rigidbody*>(b->GetUserData().pointer);
}

inline Collider* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

}  // namespace tvk::physics_detail

namespace tvk {

template <class T>
inline void PhysicsWorld::swapRemove(std::vector<T*>& list, T& item) {
    uint32_t index = item.link_.index;
    if (index >= list.size() || list[index] != &item) return;
    list[index] = list.back();
    list.pop_back();
    if (index < list.size()) list[index]->link_.index = index;
}

}  // namespace tvk
