/*
 * Stands copies of the spawner's pillar behind the strip as scenery and keeps that row following
 * the strip. Build makes one column for each negative index, so the spawner must already have
 * picked a theme and set tileXScale. From then on Recycle hands Keep the strip's rearmost tile
 * before moving it, while its position, heights and colours can still be read. No column is made
 * after Build: tiles_ is ordered back to front and turns by one at each Keep.
 */
#include "world/tile_trail.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/renderers.h"
#include "world/underground.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {

namespace {

// For the eye only: nothing may catch the hook or kill the ball back there.
void disableColliders(GameObject& o) {
    for (auto& c : o.components()) {
        if (auto* collider = componentCast<Collider>(c.get())) collider->setEnabled(false);
    }
    for (GameObject* child : o.children())
        disableColliders(*child);
}

void setY(GameObject* o, float y) {
    if (!o) return;
    Vec3 p = o->position();
    p.y = y;
    o->setPosition(p);
}

void paint(const WorldTileBase& tile, Rgba pillar, Rgba farGround) {
    if (Renderer* r = tile.materialBottom.get()) r->material().color = pillar;
    if (Renderer* r = tile.materialTop.get()) r->material().color = pillar;
    for (GameObject* o : {tile.bottom.get(), tile.top.get()}) {
        if (o) forEachActiveUnderground(*o, [&](Underground& u) { u.SetColor(farGround); });
    }
}

}  // namespace

void TileTrail::Build(WorldTileSpawner& spawner) {
    if (!spawner.baseTile || !spawner.templateToUse) return;
    const ColorTemplate& theme = *spawner.templateToUse;
    const GameObject& base = *spawner.baseTile;
    const float height = spawner.baseTileSpawnPosition;
    tiles_.clear();
    // With length 16 the indices run from -16 to -1, ending one tile width before the strip's
    // first tile at x 0. A length of zero or less lays nothing.
    for (int i = -std::max(length, 0); i < 0; ++i) {
        GameObject* root = engine().createObject("TrailTile");
        root->setPosition({float(i) * spawner.tileXScale, 0, 0});
        root->setParent(&gameObject(), true);
        auto* tile = root->addComponent<WorldTileBase>();
        GameObject* bottom = engine().copy(base, root->position(), base.rotation());
        bottom->setParent(root, true);
        GameObject* top = engine().copy(base, root->position(), base.rotation());
        top->setParent(root, true);
        // Both pillars must already hang under the root, or their colliders would be missed.
        disableColliders(*root);
        tile->Create(bottom, top);
        setY(top, height);
        setY(bottom, height - spawner.distBetweenTiles);
        // The strip's own rule for which shade an index takes, carried on below zero.
        paint(*tile, (i & 1) == 0 ? theme.colOddPillars : theme.colEvenPillars, theme.colFarGround);
        tiles_.push_back(tile);
    }
}

void TileTrail::Keep(const WorldTileBase& tile) {
    if (tiles_.empty()) return;
    // The farthest column becomes the last entry, nearest the strip, which is where the recycled
    // tile stood.
    std::rotate(tiles_.begin(), tiles_.begin() + 1, tiles_.end());
    WorldTileBase* kept = tiles_.back().get();
    if (!kept) return;
    // The root moves first and takes its pillars along; setY then changes their height alone.
    kept->gameObject().setPosition(tile.gameObject().position());
    if (GameObject* from = tile.top.get()) setY(kept->top.get(), from->position().y);
    if (GameObject* from = tile.bottom.get()) setY(kept->bottom.get(), from->position().y);
    Rgba pillar{};
    if (const Renderer* r = tile.materialTop.get()) pillar = r->sharedMaterial().color;
    Rgba farGround = pillar;
    bool found = false;
    if (GameObject* b = tile.bottom.get()) {
        forEachActiveUnderground(*b, [&](Underground& u) {
            // The first active part speaks for the whole tile; with none, the pillar colour stays.
            if (!found) farGround = u.color(), found = true;
        });
    }
    paint(*kept, pillar, farGround);
}

void TileTrail::remapRefs(const RefMap& map) {
    for (auto& tile : tiles_)
        tile.remap(map);
}

}  // namespace tvk
