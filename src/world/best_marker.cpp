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

// The column under the marker is looked for again as tiles are recycled to the front with
// the ball: the one that will stand there may not be built yet.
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
        const auto& tiles = spawner->tilesList;
        if (spawner->currentSpawnedTile != searchedAtTile_ || x != searchedX_ ||
            (column_ && !across(column_.get(), p))) {
            // Since the last search only recycled tiles moved, each to the back of the list:
            // the column found is still the first across x, and with none found only those
            // tiles can be.
            int recycled = spawner->currentSpawnedTile - searchedAtTile_;
            bool onlyRecycled = x == searchedX_ && tiles.size() == searchedTiles_ && recycled > 0 &&
                                size_t(recycled) < tiles.size() && bool(column_) == foundColumn_;
            if (!(onlyRecycled && column_ && across(column_.get(), p))) {
                size_t from = onlyRecycled && !column_ ? tiles.size() - size_t(recycled) : 0;
                column_ = {};
                for (size_t i = from; i < tiles.size(); ++i) {
                    if (across(tiles[i].get(), p)) {
                        column_ = tiles[i];
                        break;
                    }
                }
            }
            foundColumn_ = bool(column_);
            searchedAtTile_ = spawner->currentSpawnedTile;
            searchedTiles_ = tiles.size();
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
