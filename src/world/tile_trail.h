#pragma once

#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class GameObject;
class WorldTileBase;
class WorldTileSpawner;

// Pillars behind the strip, for the eye only: level ground before the strip's first tile,
// then each tile the spawner recycles, left standing where it was with its colours. A wide
// window sees further back than the spawner keeps its tiles, and the corridor must not end
// in the sky there. They carry no colliders, so play is that of the strip alone.
class TileTrail : public Behaviour<TileTrail> {
  public:
    int length = 16;  // tiles kept behind the strip

    // Lays the trail before spawn index 0: level at the spawner's starting height, in the
    // colours of the theme in use, alternating as the strip does.
    void Build(WorldTileSpawner& spawner);
    // `tile` is about to leave the back of the strip: the farthest trail tile takes its
    // place, height and colours.
    void Keep(const WorldTileBase& tile);

    // Back to front: the first one is the farthest behind.
    const std::vector<Ref<WorldTileBase>>& tiles() const { return tiles_; }
    void remapRefs(const RefMap& map) override;

  private:
    std::vector<Ref<WorldTileBase>> tiles_;
};

}  // namespace tvk
