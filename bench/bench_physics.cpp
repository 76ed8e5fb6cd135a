// Cost of one physics step: the game's corridor of 160 static pillars with one flying ball
// and one trigger moved by code, against an empty world's step.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tvk {
namespace {

constexpr int kTiles = 80;
constexpr float kTileWidth = 1.5f;

struct Corridor {
    Engine engine;
    PhysicsWorld* world = nullptr;
    GameObject* ball = nullptr;
    GameObject* hook = nullptr;

    explicit Corridor(bool populated) {
        engine.setPhysics(std::make_unique<PhysicsWorld>());
        world = PhysicsWorld::of(engine);
        if (!populated) return;
        engine.loadScene("bench", [this](Engine& e) {
            GameObject* strip = e.createObject("strip");
            for (int i = 0; i < kTiles; ++i) {
                // A tile: a root without a body and its two pillars, as the spawner lays them.
                GameObject* tile = e.createObject("tile", strip);
                tile->setPosition({float(i) * kTileWidth, 0, 0});
                for (float y : {-6.f, 8.f}) {
                    GameObject* pillar = e.createObject("pillar", tile);
                    pillar->setLocalPosition({0, y, 0});
                    pillar->addComponent<BoxCollider>()->size = {kTileWidth, 8, 1};
                }
            }
            ball = e.createObject("ball");
            ball->setPosition({0, 1, 0});
            auto* rb = ball->addComponent<Rigidbody>();
            rb->gravityScale = 0;
            rb->setVelocity({10, 0, 0});
            ball->addComponent<SphereCollider>()->radius = 0.5f;
            hook = e.createObject("hook");
            auto* trigger = hook->addComponent<BoxCollider>();
            trigger->size = {0.2f, 0.2f, 1};
            trigger->isTrigger = true;
        });
    }

    // What the game's code does between steps: the hook flies up from the ball into the
    // ceiling and back; the ball starts over at the end of the strip.
    void moveByCode(int step) {
        Vec3 b = ball->position();
        if (b.x > float(kTiles - 4) * kTileWidth) ball->setPosition({0, 1, 0});
        hook->setPosition({b.x + 0.5f, b.y + float(step % 10), 0});
    }
};

void BM_EmptyWorldStep(benchmark::State& state) {
    Corridor c(false);
    for (auto _ : state)
        c.world->step(0.02f);
}
BENCHMARK(BM_EmptyWorldStep);

void BM_CorridorStep(benchmark::State& state) {
    Corridor c(true);
    int step = 0;
    long pairs = 0;
    for (auto _ : state) {
        c.moveByCode(step++);
        c.world->step(0.02f);
        pairs += long(c.world->triggerPairCount());
    }
    state.counters["bodies"] = c.world->bodyCount();
    state.counters["trigger_pairs_per_step"] = double(pairs) / double(state.iterations());
}
BENCHMARK(BM_CorridorStep);

}  // namespace
}  // namespace tvk

BENCHMARK_MAIN();
