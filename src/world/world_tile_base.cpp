#include "world/world_tile_base.h"

#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"

namespace tvk {

void WorldTileBase::Create(GameObject* bottomT, GameObject* topT) {
    bottom = bottomT;
    top = topT;
    // Each pillar's own renderer, so the two can be coloured apart.
    materialTop = topT ? topT->getComponent<Renderer>() : nullptr;
    materialBottom = bottomT ? bottomT->getComponent<Renderer>() : nullptr;
}

void WorldTileBase::remapRefs(const RefMap& map) {
    bottom.remap(map);
    top.remap(map);
    materialTop.remap(map);
    materialBottom.remap(map);
}

}  // namespace tvk
