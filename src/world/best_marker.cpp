#include "world/best_marker.h"

#include <cmath>

#include "game/score_handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {

Ref<BestMarker> BestMarker::instance;

void BestMarker::onCreate() {
    instance = this;
}

// The scene is loaded afresh for every run, so the stored best read here is the one from
// before this run.
void BestMarker::onStart() {
    if (bestToBeat >= 0) return;
    ScoreHandler* score = ScoreHandler::instance.get();
    bestToBeat = score ? score->highScore : 0;
}

// The column under the marker is found anew every frame: tiles are recycled to the front
// as the ball goes, and the one that will stand there may not be built yet.
void BestMarker::onFrame() {
    SpriteRenderer* look = post.get();
    if (!look) return;
    PlayerController* player = PlayerController::instance.get();
    WorldTileSpawner* spawner = WorldTileSpawner::instance.get();
    bool shown = false;
    if (bestToBeat > 0 && player && spawner && player->distanceDivider > 0) {
        float x = float(bestToBeat) * float(player->distanceDivider);
        // Whether a tile's bottom pillar stands across x, and where.
        auto across = [x](WorldTileBase* t, Vec3& at) {
            GameObject* bottom = t ? t->bottom.get() : nullptr;
            if (!bottom) return false;
            at = bottom->position();
            return std::abs(at.x - x) <= 0.5f * std::abs(bottom->localScale().x);
        };
        Vec3 p;
        if (spawner->currentSpawnedTile != searchedAtTile_ || x != searchedX_ ||
            (column_ && !across(column_.get(), p))) {
            column_ = {};
            for (const Ref<WorldTileBase>& tile : spawner->tilesList) {
                if (across(tile.get(), p)) {
                    column_ = tile;
                    break;
                }
            }
            searchedAtTile_ = spawner->currentSpawnedTile;
            searchedX_ = x;
        }
        if (across(column_.get(), p)) {
            gameObject().setPosition({x, p.y + spawner->distBetweenTiles * 0.5f, p.z});
            shown = true;
        }
    }
    look->setEnabled(shown);
    if (SpriteRenderer* edge = outline.get()) edge->setEnabled(shown);
}

void BestMarker::remapRefs(const RefMap& map) {
    post.remap(map);
    outline.remap(map);
    column_.remap(map);
}

}  // namespace tvk
