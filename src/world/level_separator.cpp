#include "world/level_separator.h"

#include "audio/sounds_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "world/world_tile_spawner.h"

namespace tvk {

void LevelSeparator::onTriggerEnter(Collider& other) {
    if (taken) return;
    // The sound comes before the tag test: anything that crosses an untaken gate rings it.
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayLevelPass();
    if (other.gameObject().tag() != "Player") return;
    taken = true;
    engine().destroyAfter(&gameObject(), 3);
    if (GameObject* effect = destroyEffect.get()) effect->setActive(true);
    // On the spawner, so the fade outlives this separator.
    if (WorldTileSpawner* spawner = WorldTileSpawner::instance.get())
        spawner->TriggerLevelChange(ambient);
}

void LevelSeparator::remapRefs(const RefMap& map) {
    destroyEffect.remap(map);
}

}  // namespace tvk
