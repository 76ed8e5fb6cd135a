#include "world/circles_spawner.h"

#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "world/world_tile_spawner.h"

namespace tvk {

Ref<CirclesSpawner> CirclesSpawner::instance;

void CirclesSpawner::onCreate() {
    instance = this;
}

void CirclesSpawner::remapRefs(const RefMap& map) {
    circleBase.remap(map);
}

GameObject* CirclesSpawner::SpawnCircle(Vec3 position) {
    if (!circleBase) return nullptr;
    float lift = engine().random().range(distanceFromBottomPillar.x, distanceFromBottomPillar.y);
    // Half the pillar's height: the lift counts from the bottom pillar's top face.
    WorldTileSpawner* spawner = WorldTileSpawner::instance.get();
    if (spawner && spawner->baseTile) lift += spawner->baseTile->localScale().y * 0.5f;
    // At the top level: a ring stays where it hangs when its tile is recycled.
    return engine().copy(*circleBase, position + Vec3{0, lift, 0}, circleBase->rotation());
}

}  // namespace tvk
