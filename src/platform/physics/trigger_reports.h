#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/object.h"

class b2World;

namespace tvk {

class Collider;
class Component;

// Finds which trigger pairs overlap after a step and tells the components of both objects:
// `onTriggerEnter` in the step a pair begins, then `onTriggerStay` in every step it lasts,
// the first included.
//
// Box2D pairs a sensor only with a dynamic body, so pairs of two non-dynamic colliders (a
// trigger moved by code against static scenery) are found here by querying the broad-phase
// around every non-dynamic trigger.
class TriggerReports {
  public:
    // `sensors`: every collider whose fixture is a sensor, in any order.
    void collect(b2World& world, const std::vector<Collider*>& sensors, uint32_t nonDynamicLayers);
    // Reports may create, destroy, deactivate or disable anything, these colliders included.
    void deliver();
    // The collider left the world: a later return starts with an enter again.
    void forget(const Collider& collider);
    size_t pairCount() const { return previous_.size(); }

  private:
    struct Pair {
        uint64_t keyA = 0, keyB = 0;
        Ref<Collider> a, b;
        bool entered = false;
    };
    enum class Report { Enter, Stay };

    friend class OverlapQuery;
    void add(Collider* a, Collider* b);
    void report(Report kind, const Ref<Collider>& self, const Ref<Collider>& other);

    std::vector<Pair> current_;
    std::vector<Pair> previous_;  // sorted by key
    std::vector<Ref<Component>> receivers_;
};

}  // namespace tvk
