#include "player/player_death_controller.h"

#include <cmath>
#include <vector>

#include "game/game_events_collection.h"
#include "game/haptic_feedback.h"
#include "game/smash_feel.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderers.h"
#include "player/line_to_hook.h"
#include "player/player_controller.h"
#include "world/tile_trail.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {

namespace {

// The column of `tiles` (evenly spaced, back to front) whose width holds x, if any.
const WorldTileBase* columnAt(const std::vector<Ref<WorldTileBase>>& tiles, float x,
                              float spacing) {
    if (tiles.empty()) return nullptr;
    const WorldTileBase* first = tiles.front().get();
    if (!first) return nullptr;
    long i = std::lround((x - first->gameObject().position().x) / spacing);
    if (i < 0 || i >= long(tiles.size())) return nullptr;
    const WorldTileBase* tile = tiles[size_t(i)].get();
    if (!tile || std::abs(tile->gameObject().position().x - x) > spacing * 0.5f) return nullptr;
    return tile;
}

float halfHeight(const GameObject& pillar) {
    return std::abs(pillar.lossyScale().y) * 0.5f;
}

}  // namespace

void PlayerDeathController::onCreate() {
    rigid = gameObject().getComponent<Rigidbody>();
    rend = gameObject().getComponent<Renderer>();
}

// A ball behind every pillar falls for ever: the run ends as at a ground contact. Only once
// the ball has started; the menu's ball is held where the scene put it.
void PlayerDeathController::onPhysicsStep() {
    if (isDead) return;
    PlayerController* player = PlayerController::instance.get();
    if (!player || !player->gameStart || &player->gameObject() != &gameObject()) return;
    float radius = 0;
    // The first sphere on the ball stays the first while it lasts: components only join at
    // the end of the list.
    SphereCollider* shape = shape_.get();
    if (!shape || &shape->gameObject() != &gameObject()) {
        shape = gameObject().getComponent<SphereCollider>();
        shape_ = shape;
    }
    if (shape) radius = shape->radius();
    if (outsideCorridor(gameObject().position(), radius)) Die();
}

bool PlayerDeathController::outsideCorridor(Vec3 p, float r) {
    WorldTileSpawner* spawner = WorldTileSpawner::instance.get();
    if (!spawner || spawner->tilesList.empty() || spawner->tileXScale <= 0) return false;
    const float spacing = spawner->tileXScale;
    // Spawn index 0 stands at x = 0: the run's first column.
    if (p.x < -0.5f * spacing) return true;
    const WorldTileBase* column = columnAt(spawner->tilesList, p.x, spacing);
    if (column) {
        // The strip's pillars report a touch themselves; only a centre past them is out.
        r = 0;
    } else {
        // Ahead of the strip is where it grows next; behind it, only the trail stands.
        const WorldTileBase* front = spawner->tilesList.back().get();
        if (front && p.x > front->gameObject().position().x) return false;
        TileTrail* trail = spawner->gameObject().getComponent<TileTrail>();
        column = trail ? columnAt(trail->tiles(), p.x, spacing) : nullptr;
        if (!column) return true;
    }
    const GameObject* top = column->top.get();
    const GameObject* bottom = column->bottom.get();
    if (bottom && p.y - r < bottom->position().y + halfHeight(*bottom)) return true;
    if (top && p.y + r > top->position().y - halfHeight(*top)) return true;
    return false;
}

void PlayerDeathController::onTriggerEnter(Collider& other) {
    // A scene without a "Ground" layer has nothing that kills.
    int ground = LayerTable::nameToLayer("Ground");
    if (ground >= 0 && other.gameObject().layer() == ground) Die();
}

void PlayerDeathController::remapRefs(const RefMap& map) {
    haloParticle.remap(map);
    explosionParticle.remap(map);
    rigid.remap(map);
    rend.remap(map);
    shape_.remap(map);
}

// The ball stays where it died, so the camera keeps looking at the explosion.
void PlayerDeathController::Die() {
    if (isDead) return;
    isDead = true;
    if (Rigidbody* body = rigid.get()) body->setKinematic(true);
    if (PlayerController* player = PlayerController::instance.get()) player->setEnabled(false);
    if (LineToHook* rope = LineToHook::instance.get()) rope->gameObject().setActive(false);
    if (Renderer* r = rend.get()) r->setEnabled(false);
    if (GameObject* halo = haloParticle.get()) halo->setActive(false);
    if (GameObject* explosion = explosionParticle.get()) explosion->setActive(true);
    haptic_feedback::feel(engine(), haptic_feedback::kDeath);
    if (SmashFeel* feel = SmashFeel::instance.get()) feel->Death();
    if (GameEventsCollection* events = GameEventsCollection::instance.get()) events->Death();
}

}  // namespace tvk
