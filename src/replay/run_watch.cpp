/*
 * Detects a run's start and end by polling the game's shared instances, then works out its result
 * and a hash of its final state. look() notes the running counters at the start and subtracts them
 * at the end, so whatever was counted before the run drops out. After the end the result stays
 * frozen until reset() lets another load be followed.
 */
#include "replay/run_watch.h"

#include <cmath>

#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/physics/rigidbody.h"
#include "player/hook.h"
#include "player/player_controller.h"
#include "replay/bits.h"
#include "world/ring_score.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {

namespace {

// FNV-1a over 64 bits.
class Hasher {
  public:
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001B3ull;
        }
    }
    void number(float f) { word(bitCast<uint32_t>(f)); }
    // Feeds eight bytes in memory order, so the hash depends on the machine's byte order as well
    // as on the value.
    void word(uint64_t v) { bytes(&v, sizeof v); }
    void vec(Vec3 v) {
        number(v.x);
        number(v.y);
        number(v.z);
    }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace

// The order of the parts is part of the hash, and an absent object adds no bytes; reordering or
// adding a part changes the hash of the same state.
uint64_t runStateHash(int specialPointsWon, uint64_t physicsSteps) {
    Hasher h;
    if (PlayerController* player = PlayerController::instance.get()) {
        h.vec(player->gameObject().position());
        if (auto* body = player->gameObject().getComponent<Rigidbody>()) h.vec(body->velocity());
        // hooked takes bit 0 and gameStart bit 1, so both set give 3.
        h.word(uint64_t(player->hooked) | uint64_t(player->gameStart) << 1);
    }
    if (Hook* hook = Hook::current.get()) h.vec(hook->gameObject().position());
    if (WorldTileSpawner* tiles = WorldTileSpawner::instance.get()) {
        h.word(uint64_t(tiles->currentSpawnedTile));
        h.number(tiles->globalTileSpawnPosition);
        for (const Ref<WorldTileBase>& tile : tiles->tilesList) {
            if (!tile) continue;
            if (GameObject* top = tile->top.get()) h.vec(top->position());
            if (GameObject* bottom = tile->bottom.get()) h.vec(bottom->position());
        }
    }
    if (ScoreHandler* score = ScoreHandler::instance.get())
        h.word(uint64_t(uint32_t(score->score)));
    // Narrowed to 32 bits before widening, so a negative value does not spread its sign: -1 enters
    // as 0xFFFFFFFF.
    h.word(uint64_t(uint32_t(specialPointsWon)));
    h.word(physicsSteps);
    return h.value();
}

// The starting call returns before runEnded is read, so an end is noticed on a later call at the
// earliest.
bool RunWatch::look() {
    TavrikGameManager* manager = TavrikGameManager::instance.get();
    ScoreHandler* score = ScoreHandler::instance.get();
    if (!manager || ended_) return false;
    if (!started_) {
        if (manager->gameState != TavrikGameManager::GameState::game) return false;
        started_ = true;
        startTime_ = engine_.time().time;
        startSteps_ = engine_.time().physicsSteps;
        startSpecial_ = score ? score->specialPoints : 0;
        startSmashes_ = RingScore::smashes;
        startPasses_ = RingScore::outerPasses;
        return true;
    }
    if (!manager->runEnded) return false;
    ended_ = true;
    ReplayResult& r = result_;
    // Cleared first, so a missing player or score leaves defaults and not the previous run's
    // values.
    r = ReplayResult{};
    if (PlayerController* player = PlayerController::instance.get()) {
        float distance = player->gameObject().position().x / float(player->distanceDivider);
        // A zero divider yields infinity or NaN, whose conversion to int is undefined, so the
        // distance becomes 0 instead.
        r.distance = std::isfinite(distance) ? int(std::trunc(distance)) : 0;
    }
    if (score) {
        r.score = score->score;
        r.specialPoints = score->specialPoints - startSpecial_;
    }
    r.ringsSmashed = int(RingScore::smashes - startSmashes_);
    r.ringsPassed = int(RingScore::outerPasses - startPasses_);
    r.gameSeconds = engine_.time().time - startTime_;
    // Must follow the score block, since it hashes the special points won that were just set
    // there.
    r.stateHash = runStateHash(r.specialPoints, engine_.time().physicsSteps - startSteps_);
    return false;
}

}  // namespace tvk
