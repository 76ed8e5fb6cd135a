// What the physics of the real game costs: the whole headless game with the bot playing
// (its corridor of 4-unit tiles, the moving rings and their triggers, a separator, the
// ball, the hook and its hinge), per physics step, against Box2D alone stepping the same
// world, copied from the game at moments of a run, in the same run. A second Box2D alone
// steps the world laid out as the game once built it: every static shape on a static body
// of its own, the forces cleared after every step and the sensors' contacts tested.
//
// The ratio printed at the end comes from short turns of the two, back to back, many times
// over: a machine busy with other work weighs on both turns of a pair alike, and the median
// of the pairs' ratios leaves out the pairs it hit unevenly.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "headless_game.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "scene/game_scene.h"

namespace tvk {
namespace {

constexpr float kStep = 0.02f;
// Each copy of the world is stepped this long before the next: about as long as the game
// goes between two moments the copies were taken at.
constexpr int kStepsPerCopy = 100;

PhysicsWorld& worldOf(HeadlessGame& g) {
    return *PhysicsWorld::of(g.rt.engine);
}

// The layer matrix as Box2D's own filter bits, so that Box2D alone makes the same contacts.
b2Filter filterOf(const PhysicsWorld& world, b2Fixture& f) {
    b2Filter filter;
    auto* c = reinterpret_cast<const Collider*>(f.GetUserData().pointer);
    int layer = c ? c->gameObject().layer() : 0;
    if (layer < 0 || layer >= PhysicsWorld::kLayerCount) layer = 0;
    filter.categoryBits = uint16_t(1u << (layer % 16));
    filter.maskBits = 0;
    for (int other = 0; other < 16; ++other) {
        if (world.layersCollide(layer, other)) filter.maskBits |= uint16_t(1u << other);
    }
    return filter;
}

enum class Layout {
    AsInGame,
    OneBodyEach,  // each static shape on a static body of its own
};

// A copy of the game's Box2D world: bodies with their fixtures, mass and motion, and the
// revolute and weld joints.
struct WorldCopy {
    std::unique_ptr<b2World> world;

    WorldCopy(PhysicsWorld& game, Layout layout = Layout::AsInGame) {
        b2World& from = game.box2d();
        world = std::make_unique<b2World>(from.GetGravity());
        world->SetAutoClearForces(layout == Layout::OneBodyEach || from.GetAutoClearForces());
        world->SetSensorContactTests(layout == Layout::OneBodyEach || from.GetSensorContactTests());
        std::map<const b2Body*, b2Body*> bodies;
        for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
            b2BodyDef def;
            def.type = b->GetType();
            def.position = b->GetPosition();
            def.angle = b->GetAngle();
            def.linearVelocity = b->GetLinearVelocity();
            def.angularVelocity = b->GetAngularVelocity();
            def.linearDamping = b->GetLinearDamping();
            def.angularDamping = b->GetAngularDamping();
            def.gravityScale = b->GetGravityScale();
            def.fixedRotation = b->IsFixedRotation();
            def.bullet = b->IsBullet();
            def.awake = b->IsAwake();
            def.allowSleep = b->IsSleepingAllowed();
            def.enabled = b->IsEnabled();
            b2Body* copy = world->CreateBody(&def);
            bool split = layout == Layout::OneBodyEach && def.type == b2_staticBody;
            // A static body's shapes from the front of the corridor back, as the game
            // once listed them (each rebuilt shape went first): the game moves its shapes
            // in place now, and the order of its list says nothing of the world.
            std::vector<b2Fixture*> fixtures;
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                fixtures.push_back(f);
            if (def.type == b2_staticBody) {
                auto frontOf = [b](b2Fixture* f) {
                    b2AABB box;
                    f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
                    return box.GetCenter().x;
                };
                std::stable_sort(fixtures.begin(), fixtures.end(), [&](b2Fixture* x, b2Fixture* y) {
                    return frontOf(x) > frontOf(y);
                });
            }
            for (b2Fixture* f : fixtures) {
                // A body for the shape, where the shared one stands; the shared one stays
                // for the joints.
                b2Body* to = split ? world->CreateBody(&def) : copy;
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.isSensor = f->IsSensor();
                fd.filter = filterOf(game, *f);
                to->CreateFixture(&fd);
            }
            if (def.type == b2_dynamicBody) {
                b2MassData md;
                b->GetMassData(&md);
                copy->SetMassData(&md);
            }
            bodies[b] = copy;
        }
        for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) {
            b2Body* a = bodies[j->GetBodyA()];
            b2Body* b = bodies[j->GetBodyB()];
            if (j->GetType() == e_revoluteJoint) {
                auto* r = static_cast<b2RevoluteJoint*>(j);
                b2RevoluteJointDef def;
                def.bodyA = a;
                def.bodyB = b;
                def.localAnchorA = r->GetLocalAnchorA();
                def.localAnchorB = r->GetLocalAnchorB();
                def.referenceAngle = r->GetReferenceAngle();
                world->CreateJoint(&def);
            } else if (j->GetType() == e_weldJoint) {
                auto* w = static_cast<b2WeldJoint*>(j);
                b2WeldJointDef def;
                def.bodyA = a;
                def.bodyB = b;
                def.localAnchorA = w->GetLocalAnchorA();
                def.localAnchorB = w->GetLocalAnchorB();
                def.referenceAngle = w->GetReferenceAngle();
                world->CreateJoint(&def);
            }
        }
    }
};

// Box2D alone on copies of the game's world, taken every two seconds of a run; each copy
// is stepped for a while, then the next, then fresh copies are taken.
class AloneWorlds {
  public:
    explicit AloneWorlds(Layout layout) : layout_(layout) { takeCopies(); }

    // Whether the step used up the copies, so that fresh ones must be taken.
    bool step() {
        copies_[copy_]->world->Step(kStep, 8, 3);
        if (--stepsLeft_ > 0) return false;
        stepsLeft_ = kStepsPerCopy;
        if (++copy_ < copies_.size()) return false;
        copy_ = 0;
        return true;
    }
    // Every copy has run its share: fresh ones, so the ball flies as in the game.
    void takeCopies() {
        copies_.clear();
        HeadlessGame source(buildGameScene);
        for (int i = 0; i < 600; ++i)
            source.frame();
        for (int c = 0; c < 20; ++c) {
            for (int f = 0; f < 120; ++f)
                source.frame();
            copies_.push_back(std::make_unique<WorldCopy>(worldOf(source), layout_));
        }
    }
    int bodies() const { return copies_[0]->world->GetBodyCount(); }

  private:
    Layout layout_;
    std::vector<std::unique_ptr<WorldCopy>> copies_;
    size_t copy_ = 0;
    int stepsLeft_ = kStepsPerCopy;
};

// The whole headless game, one frame per iteration; its time per physics step is the time
// per frame over the steps a frame holds.
void BM_HeadlessGame(benchmark::State& state) {
    HeadlessGame g(buildGameScene);
    for (int i = 0; i < 600; ++i)
        g.frame();  // into a run
    uint64_t steps = g.rt.engine.time().physicsSteps;
    for (auto _ : state)
        g.frame();
    double perFrame = double(g.rt.engine.time().physicsSteps - steps) / double(state.iterations());
    state.counters["steps_per_frame"] = perFrame;
    state.counters["bodies"] = worldOf(g).bodyCount();
}
BENCHMARK(BM_HeadlessGame)->MinTime(2);

void BM_Box2DAlone(benchmark::State& state, Layout layout) {
    AloneWorlds alone(layout);
    for (auto _ : state) {
        if (alone.step()) {
            state.PauseTiming();
            alone.takeCopies();
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = alone.bodies();
}
BENCHMARK_CAPTURE(BM_Box2DAlone, as_in_game, Layout::AsInGame)->MinTime(2);
BENCHMARK_CAPTURE(BM_Box2DAlone, one_body_each, Layout::OneBodyEach)->MinTime(2);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            double t = r.GetAdjustedCPUTime();
            if (name.rfind("BM_HeadlessGame", 0) == 0) {
                auto it = r.counters.find("steps_per_frame");
                if (it != r.counters.end() && it->second.value > 0) gameStep = t / it->second.value;
            } else if (name.rfind("BM_Box2DAlone/as_in_game", 0) == 0) {
                aloneStep = t;
            } else if (name.rfind("BM_Box2DAlone/one_body_each", 0) == 0) {
                oneBodyEachStep = t;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double gameStep = 0, aloneStep = 0, oneBodyEachStep = 0;  // nanoseconds per physics step
};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Ratio {
    // Seconds per physics step, and the game's time over each Box2D alone's.
    double gameStep = 0, aloneStep = 0, oneBodyEachStep = 0;
    double ratio = 0, oneBodyEachRatio = 0;
};

// One game plays on through all the turns; its world is copied every 120 frames of its turn
// and Box2D alone steps each copy as long, in the turn after. Copies are taken outside the
// timed parts.
Ratio interleaved(int pairs) {
    constexpr int kCopies = 10;
    constexpr int kFramesPerCopy = 120;
    HeadlessGame g(buildGameScene);
    for (int i = 0; i < 600; ++i)
        g.frame();  // into a run
    std::vector<double> game, box2d, oneBodyEach, ratios, oneBodyEachRatios;
    std::vector<std::unique_ptr<WorldCopy>> copies, splitCopies;
    for (int p = 0; p < pairs; ++p) {
        copies.clear();
        splitCopies.clear();
        uint64_t steps = g.rt.engine.time().physicsSteps;
        double gameSeconds = 0;
        for (int c = 0; c < kCopies; ++c) {
            double t0 = threadSeconds();
            for (int f = 0; f < kFramesPerCopy; ++f)
                g.frame();
            gameSeconds += threadSeconds() - t0;
            copies.push_back(std::make_unique<WorldCopy>(worldOf(g)));
            splitCopies.push_back(std::make_unique<WorldCopy>(worldOf(g), Layout::OneBodyEach));
        }
        auto gameSteps = double(g.rt.engine.time().physicsSteps - steps);
        int perCopy = int(gameSteps) / kCopies;
        double t1 = threadSeconds();
        for (auto& copy : copies) {
            for (int s = 0; s < perCopy; ++s)
                copy->world->Step(kStep, 8, 3);
        }
        double aloneSeconds = threadSeconds() - t1;
        double t2 = threadSeconds();
        for (auto& copy : splitCopies) {
            for (int s = 0; s < perCopy; ++s)
                copy->world->Step(kStep, 8, 3);
        }
        double splitSeconds = threadSeconds() - t2;
        double perGameStep = gameSeconds / gameSteps;
        double perAloneStep = aloneSeconds / double(perCopy * kCopies);
        double perSplitStep = splitSeconds / double(perCopy * kCopies);
        game.push_back(perGameStep);
        box2d.push_back(perAloneStep);
        oneBodyEach.push_back(perSplitStep);
        ratios.push_back(perGameStep / perAloneStep);
        oneBodyEachRatios.push_back(perGameStep / perSplitStep);
    }
    return {median(game), median(box2d), median(oneBodyEach), median(ratios),
            median(oneBodyEachRatios)};
}

}  // namespace
}  // namespace tvk

int main(int argc, char** argv) {
    bool filtered = false;
    for (int i = 1; i < argc; ++i)
        filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
    benchmark::Initialize(&argc, argv);
    tvk::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.gameStep > 0 && reporter.aloneStep > 0) {
        // One after the other: a busy machine may weigh on one more than the other.
        std::printf("per physics step: whole headless game %.2f us, Box2D alone %.2f us: %.2fx\n",
                    reporter.gameStep / 1000, reporter.aloneStep / 1000,
                    reporter.gameStep / reporter.aloneStep);
    }
    if (reporter.gameStep > 0 && reporter.oneBodyEachStep > 0) {
        std::printf(
            "per physics step: whole headless game %.2f us, Box2D alone with one body "
            "per static shape %.2f us: %.2fx\n",
            reporter.gameStep / 1000, reporter.oneBodyEachStep / 1000,
            reporter.gameStep / reporter.oneBodyEachStep);
    }
    if (!filtered) {
        tvk::Ratio r = tvk::interleaved(200);
        std::printf(
            "per physics step, median of 200 interleaved turns: whole headless game "
            "%.2f us, Box2D alone %.2f us: %.2fx; with one body per static shape %.2f us: "
            "%.2fx\n",
            r.gameStep * 1e6, r.aloneStep * 1e6, r.ratio, r.oneBodyEachStep * 1e6,
            r.oneBodyEachRatio);
    }
    benchmark::Shutdown();
    return 0;
}
