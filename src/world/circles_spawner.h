#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class GameObject;

// Hangs the rings above the pillars.
class CirclesSpawner : public Behaviour<CirclesSpawner> {
  public:
    static Ref<CirclesSpawner> instance;

    Ref<GameObject> circleBase;
    Vec2 distanceFromBottomPillar{6, 8};
    int spawnCircleEveryXPillars = 20;

    void onCreate() override;
    void remapRefs(const RefMap& map) override;

    // Returns the ring made, for the caller's and the tests' use.
    GameObject* SpawnCircle(Vec3 position);
};

}  // namespace tvk
