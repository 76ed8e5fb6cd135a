#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tvk {
namespace {

// One physics step per frame at time scale 1.
class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() {
        engine.setFrameClock(&clock);
        engine.setPhysics(std::make_unique<PhysicsWorld>());
        world = PhysicsWorld::of(engine);
    }
    void load(SceneBuilder build) { engine.loadScene("physics", std::move(build)); }
    void steps(int n) { engine.runFrames(n); }

    FixedFrameClock clock{0.02};
    Engine engine;
    PhysicsWorld* world = nullptr;
};

GameObject* makeBall(Engine& e, std::string name, Vec3 at, float radius = 0.5f) {
    GameObject* o = e.createObject(std::move(name));
    o->setPosition(at);
    o->addComponent<Rigidbody>();
    o->addComponent<SphereCollider>()->setRadius(radius);
    return o;
}

GameObject* makeBox(Engine& e, std::string name, Vec3 at, Vec3 size, bool trigger,
                    GameObject* parent = nullptr) {
    GameObject* o = e.createObject(std::move(name), parent);
    o->setPosition(at);
    auto* box = o->addComponent<BoxCollider>();
    box->setSize(size);
    box->setTrigger(trigger);
    return o;
}

// Notes every trigger report its object receives.
class TriggerLog : public Behaviour<TriggerLog> {
  public:
    struct Entry {
        bool enter;
        std::string other;
        uint64_t step;
    };
    std::vector<Entry> entries;

    void onTriggerEnter(Collider& other) override { note(true, other); }
    void onTriggerStay(Collider& other) override { note(false, other); }
    int count(bool enter) const {
        int n = 0;
        for (const Entry& e : entries)
            n += e.enter == enter ? 1 : 0;
        return n;
    }

  private:
    void note(bool enter, Collider& other) {
        entries.push_back({enter, other.gameObject().name(), engine().time().physicsSteps});
    }
};

// Moves its object every physics step, as the hook's flight does.
class Mover : public Behaviour<Mover> {
  public:
    Vec3 perStep{};
    void onPhysicsStep() override { gameObject().setPosition(gameObject().position() + perStep); }
};

// Runs a function in the next physics step, before the world steps.
class InStep : public Behaviour<InStep> {
  public:
    std::function<void()> run;
    void onPhysicsStep() override {
        if (auto f = std::exchange(run, nullptr)) f();
    }
};

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, ABodyFallsAndItsObjectFollows) {
    load([](Engine& e) { makeBall(e, "ball", {2, 10, 3}); });
    steps(50);  // one second
    GameObject* ball = engine.find("ball");
    Vec3 p = ball->position();
    EXPECT_NEAR(p.y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.z, 3);  // z is the object's, not the simulation's
    EXPECT_NEAR(ball->getComponent<Rigidbody>()->velocity().y, -9.81f, 0.05f);

    // Code that moves a body's object moves the body, which keeps its speed.
    ball->setPosition({-5, 20, 3});
    steps(1);
    EXPECT_NEAR(ball->position().x, -5, 1e-4);
    EXPECT_NEAR(ball->position().y, 20 - 10 * 0.02f, 0.01f);

    // A kinematic body stops where it is and only code moves it.
    auto* rb = ball->getComponent<Rigidbody>();
    rb->setKinematic(true);
    float y = ball->position().y;
    steps(20);
    EXPECT_FLOAT_EQ(ball->position().y, y);
    EXPECT_EQ(rb->velocity(), Vec3{});
    rb->setKinematic(false);
    steps(5);
    EXPECT_LT(ball->position().y, y);
}

TEST_F(PhysicsTest, GravityAndGravityScaleApply) {
    load([](Engine& e) {
        makeBall(e, "normal", {0, 0, 0});
        makeBall(e, "floating", {5, 0, 0})->getComponent<Rigidbody>()->gravityScale = 0;
    });
    world->setGravity({3, 0, 0});
    steps(50);
    EXPECT_NEAR(engine.find("normal")->position().x, 1.5f, 0.05f);
    EXPECT_NEAR(engine.find("normal")->position().y, 0, 1e-5);
    EXPECT_FLOAT_EQ(engine.find("floating")->position().x, 5);
}

// Scenery under a resting ball is moved away, switched off or destroyed through its root,
// as pillar tiles are: the ball must fall in each case.
TEST_F(PhysicsTest, SceneryFollowsWhatCodeDoesToItsRoot) {
    const std::vector<std::function<void(Engine&, GameObject*)>> actions = {
        [](Engine&, GameObject* root) {
            root->setPosition({30, 0, 0});
        },
        [](Engine&, GameObject* root) {
            root->setLocalScale({0.1f, 1, 1});
        },
        [](Engine&, GameObject* root) { root->setActive(false); },
        [](Engine& e, GameObject* root) { e.destroy(root); },
    };
    for (size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        load([](Engine& e) {
            GameObject* root = e.createObject("tile");
            makeBox(e, "floor", {0, -0.5f, 0}, {4, 1, 1}, false, root);
            makeBall(e, "ball", {1, 2, 0});
        });
        steps(100);
        GameObject* ball = engine.find("ball");
        EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);  // resting on the floor
        actions[i](engine, engine.find("tile"));
        steps(25);
        EXPECT_LT(ball->position().y, -0.5f);
    }
}

// The step looks only at colliders that changed: a change of a collider's own fields or of
// its object's layer must reach the simulation too, not just moves.
TEST_F(PhysicsTest, AFloorChangedUnderARestingBallLetsItFall) {
    const std::vector<std::pair<const char*, std::function<void(GameObject&)>>> changes = {
        {"size",
         [](GameObject& f) {
             f.getComponent<BoxCollider>()->setSize({0.2f, 1, 1});
         }},
        {"center",
         [](GameObject& f) {
             f.getComponent<BoxCollider>()->setCenter({30, 0, 0});
         }},
        {"trigger", [](GameObject& f) { f.getComponent<BoxCollider>()->setTrigger(true); }},
        {"layer", [](GameObject& f) { f.setLayer(8); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        load([](Engine& e) {
            makeBox(e, "floor", {0, -0.5f, 0}, {4, 1, 1}, false);
            makeBall(e, "ball", {1, 0.5f, 0});
        });
        world->setLayerCollision(8, 0, false);
        steps(10);
        GameObject* ball = engine.find("ball");
        EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);  // on the floor, not yet asleep
        change(*engine.find("floor"));
        steps(25);
        EXPECT_LT(ball->position().y, -0.5f);
    }
}

// Scenery on a layer that meets no layer stays out of the simulation until the matrix or a
// new layer lets it meet one, and then stands where its object was moved meanwhile.
TEST_F(PhysicsTest, AFloorOnALayerThatMeetsNothingHoldsOnceItMeetsTheBall) {
    for (int layer = 0; layer < PhysicsWorld::kLayerCount; ++layer)
        world->setLayerCollision(8, layer, false);
    for (bool byLayer : {false, true}) {
        SCOPED_TRACE(byLayer ? "new layer" : "matrix");
        load([](Engine& e) {
            makeBox(e, "floor", {0, -0.5f, 0}, {4, 1, 1}, false)->setLayer(8);
            makeBall(e, "ball", {1, 2, 0});
        });
        steps(3);
        engine.find("floor")->setPosition({0, -1.5f, 0});
        steps(2);
        if (byLayer) {
            engine.find("floor")->setLayer(0);
        } else {
            world->setLayerCollision(8, 0, true);
        }
        steps(100);
        EXPECT_NEAR(engine.find("ball")->position().y, -0.5f, 0.05f);
        world->setLayerCollision(8, 0, false);
    }
}

// Which body carries a collider is looked up again only after a parent or a body changed;
// static colliders are shapes of the one static world and add no body of their own.
TEST_F(PhysicsTest, AColliderChangesBodyWhenItOrAnAncestorIsReparented) {
    for (bool viaAncestor : {false, true}) {
        SCOPED_TRACE(viaAncestor ? "its tile is reparented" : "it is reparented");
        load([](Engine& e) {
            GameObject* tile = e.createObject("tile");
            makeBox(e, "plate", {5, 0, 0}, {1, 1, 1}, false, tile);
            makeBox(e, "other plate", {-5, 0, 0}, {1, 1, 1}, false, tile);
            GameObject* carrier = makeBall(e, "carrier", {0, 0, 0});
            carrier->getComponent<Rigidbody>()->gravityScale = 0;
        });
        steps(2);
        EXPECT_EQ(world->bodyCount(), 1);
        auto* plate = engine.find("plate")->getComponent<BoxCollider>();
        auto* carrier = engine.find("carrier")->getComponent<Rigidbody>();
        EXPECT_EQ(plate->attachedRigidbody(), nullptr);
        GameObject* moved = engine.find(viaAncestor ? "tile" : "plate");
        moved->setParent(engine.find("carrier"));
        steps(1);
        EXPECT_EQ(plate->attachedRigidbody(), carrier);
        // Moving it about under the same body keeps it there.
        moved->setPosition({6, 1, 0});
        steps(1);
        EXPECT_EQ(plate->attachedRigidbody(), carrier);
        moved->setParent(nullptr);
        steps(1);
        EXPECT_EQ(plate->attachedRigidbody(), nullptr);
        EXPECT_TRUE(plate->inWorld());
        EXPECT_EQ(world->bodyCount(), 1);
    }
}

TEST_F(PhysicsTest, CopiesBuildBodiesOfTheirOwn) {
    load([](Engine& e) {
        GameObject* tpl = e.createTemplate("ball");
        tpl->addComponent<Rigidbody>();
        tpl->addComponent<SphereCollider>();
        e.createObject("spawner");
    });
    GameObject* tpl = engine.findAll("ball").front();
    EXPECT_EQ(world->bodyCount(), 0);  // templates take no part
    GameObject* a = engine.copy(*tpl, Vec3{0, 0, 0}, Quat{});
    GameObject* b = engine.copy(*a, Vec3{10, 0, 0}, Quat{});
    EXPECT_EQ(world->bodyCount(), 2);
    steps(10);
    EXPECT_LT(b->position().y, 0);
    EXPECT_NEAR(b->position().y, a->position().y, 1e-5);
    EXPECT_FLOAT_EQ(b->position().x, 10);

    engine.destroy(a);
    EXPECT_EQ(world->bodyCount(), 1);
    float y = b->position().y;
    steps(10);
    EXPECT_LT(b->position().y, y);
}

// ---------------------------------------------------------------- triggers

TEST_F(PhysicsTest, TriggerEntersOnceAndStaysEveryStepOnBothSides) {
    load([](Engine& e) {
        makeBox(e, "ring", {0, 0, 0}, {2, 2, 1}, true)->addComponent<TriggerLog>();
        GameObject* ball = makeBall(e, "ball", {0, 3, 0}, 0.25f);
        ball->addComponent<TriggerLog>();
        ball->getComponent<Rigidbody>()->setVelocity({0, -10, 0});
        ball->getComponent<Rigidbody>()->gravityScale = 0;
    });
    steps(60);
    for (const char* name : {"ring", "ball"}) {
        SCOPED_TRACE(name);
        const auto& log = engine.find(name)->getComponent<TriggerLog>()->entries;
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(engine.find(name)->getComponent<TriggerLog>()->count(true), 1);
        // Enter comes first, with a stay in the same step; then a stay in every step of
        // the overlap: 2.5 units (box plus ball) at 0.2 units a step.
        EXPECT_TRUE(log[0].enter);
        EXPECT_FALSE(log[1].enter);
        EXPECT_EQ(log[0].step, log[1].step);
        EXPECT_EQ(log.back().step - log[1].step + 1, log.size() - 1);
        EXPECT_NEAR(double(log.size() - 1), 2.5 / 0.2, 1.0);
        EXPECT_EQ(log[0].other, std::string(name) == "ring" ? "ball" : "ring");
    }

    // Leaving and coming back is a new enter.
    engine.find("ball")->setPosition({0, 3, 0});
    steps(60);
    EXPECT_EQ(engine.find("ring")->getComponent<TriggerLog>()->count(true), 2);
}

// The hook's case: a trigger that code moves, on no body or a kinematic one, against static
// scenery (solid or itself a trigger), which Box2D never pairs; the matrix may forbid it.
TEST_F(PhysicsTest, ATriggerMovedByCodeMeetsStaticScenery) {
    LayerTable::registerLayer(8, "Ceiling");
    LayerTable::registerLayer(9, "Hook");
    ASSERT_EQ(PhysicsWorld::layerIndex("Ceiling"), 8);
    ASSERT_EQ(PhysicsWorld::layerIndex("Default"), 0);
    ASSERT_EQ(PhysicsWorld::layerIndex("Nothing"), -1);
    struct Case {
        const char* hookBody;
        bool ceilingIsTrigger;
        bool layersCollide;
    };
    const Case cases[] = {
        {"none", false, true},     {"kinematic", false, true}, {"none", true, true},
        {"kinematic", true, true}, {"none", false, false},     {"kinematic", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hookBody) + (c.ceilingIsTrigger ? " trigger" : " solid") +
                     (c.layersCollide ? "" : " forbidden"));
        load([&c](Engine& e) {
            GameObject* root = e.createObject("tile");
            GameObject* top = makeBox(e, "top", {0, 10, 0}, {2, 4, 1}, c.ceilingIsTrigger, root);
            top->setLayer(8);
            top->addComponent<TriggerLog>();
            GameObject* hook = makeBox(e, "hook", {0, 0, 0}, {0.2f, 0.2f, 1}, true);
            hook->setLayer(9);
            hook->addComponent<TriggerLog>();
            hook->addComponent<Mover>()->perStep = {0, 1, 0};
            if (std::string(c.hookBody) == "kinematic")
                hook->addComponent<Rigidbody>()->setKinematic(true);
        });
        PhysicsWorld& w = *world;
        w.setLayerCollision(8, 9, c.layersCollide);
        steps(10);  // reaches the ceiling's underside at y = 8 and stays inside it
        auto* hookLog = engine.find("hook")->getComponent<TriggerLog>();
        auto* topLog = engine.find("top")->getComponent<TriggerLog>();
        if (!c.layersCollide) {
            EXPECT_TRUE(hookLog->entries.empty());
            EXPECT_TRUE(topLog->entries.empty());
            // A layer that may meet the ceiling takes effect at the next step.
            engine.find("hook")->setLayer(0);
            steps(1);
        }
        EXPECT_EQ(hookLog->count(true), 1);
        EXPECT_EQ(topLog->count(true), 1);
        EXPECT_GE(hookLog->count(false), 1);
        EXPECT_EQ(hookLog->entries.back().step + 1, engine.time().physicsSteps);  // still in
        w.setLayerCollision(8, 9, true);
    }
}

// A static trigger looks for static and kinematic colliders only on the layers they are on
// now: it must follow a layer change, a dynamic body that turns kinematic and back, and a
// new one.
TEST_F(PhysicsTest, AStaticTriggerFollowsWhatIsNotDynamicNow) {
    load([](Engine& e) {
        makeBox(e, "gate", {0, 0, 0}, {2, 2, 1}, true)->addComponent<TriggerLog>();
        e.find("gate")->setLayer(8);
    });
    world->setLayerCollision(8, 0, false);
    world->setLayerCollision(8, 8, false);
    auto* gate = engine.find("gate")->getComponent<TriggerLog>();
    auto addVisitor = [&](bool kinematic) {
        GameObject* o = makeBox(engine, "visitor", {0, 0, 0}, {0.5f, 0.5f, 1}, false);
        auto* rb = o->addComponent<Rigidbody>();
        rb->gravityScale = 0;
        rb->setKinematic(kinematic);
        return rb;
    };
    Rigidbody* rb = addVisitor(false);
    steps(2);
    EXPECT_TRUE(gate->entries.empty());
    const std::vector<std::function<void()>> changes = {
        [&] { rb->gameObject().setLayer(9); },
        [&] { rb->setKinematic(true); },
        [&] { rb->setKinematic(false); },
        [&] {
            engine.destroy(&rb->gameObject());
            rb = addVisitor(true);
            rb->gameObject().setLayer(9);
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        gate->entries.clear();
        steps(1);
        ASSERT_FALSE(gate->entries.empty());
        EXPECT_EQ(gate->entries.back().other, "visitor");
    }
    rb->gameObject().setLayer(0);
    gate->entries.clear();
    steps(1);
    EXPECT_TRUE(gate->entries.empty());
}

// Counts the reports it receives and checks that each comes from a pair still in the world.
class Checker : public Behaviour<Checker> {
  public:
    int* reports = nullptr;
    void onTriggerEnter(Collider& other) override { check(other); }
    void onTriggerStay(Collider& other) override { check(other); }

  private:
    void check(Collider& other) {
        EXPECT_TRUE(alive() && gameObject().activeInHierarchy());
        EXPECT_TRUE(other.alive() && other.inWorld());
        if (reports) ++*reports;
    }
};

// Acts on every report it receives.
class Actor : public Behaviour<Actor> {
  public:
    std::function<void(Engine&, Collider& self, Collider& other)> act;
    int* reports = nullptr;
    void onTriggerEnter(Collider& other) override { handle(other); }
    void onTriggerStay(Collider& other) override { handle(other); }

  private:
    void handle(Collider& other) {
        ++*reports;
        act(engine(), *gameObject().getComponent<Collider>(), other);
    }
};

// A report that destroys, switches off or adds what takes part: later reports of the step
// reach only what is still there, and what was added waits for the next step.
TEST_F(PhysicsTest, ReportsReachOnlyWhatEarlierReportsLeft) {
    struct Case {
        const char* name;
        std::function<void(Engine&, Collider&, Collider&)> act;
        int actorReports;
        int laterZoneReports;  // the zone's receiver after the actor
    };
    bool spawned = false;
    const Case cases[] = {
        {"destroy other", [](Engine& e, Collider&, Collider& o) { e.destroy(&o.gameObject()); }, 2,
         0},
        {"destroy self", [](Engine& e, Collider& s, Collider&) { e.destroy(&s.gameObject()); }, 1,
         0},
        {"deactivate self",
         [](Engine&, Collider& s, Collider&) { s.gameObject().setActive(false); }, 1, 0},
        {"destroy own collider", [](Engine& e, Collider& s, Collider&) { e.destroyComponent(&s); },
         1, 0},
        // Step 1: enter and stay with two balls; step 2: stays, and enter and stay with the
        // spawned one.
        {"spawn into the zone",
         [&spawned](Engine& e, Collider&, Collider&) {
             if (!std::exchange(spawned, true))
                 makeBall(e, "ball", {0, 0, 0})->addComponent<Checker>();
         },
         8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int actorReports = 0, laterZoneReports = 0;
        load([&](Engine& e) {
            GameObject* zone = makeBox(e, "zone", {0, 0, 0}, {4, 4, 1}, true);
            auto* actor = zone->addComponent<Actor>();
            actor->act = c.act;
            actor->reports = &actorReports;
            zone->addComponent<Checker>()->reports = &laterZoneReports;
            for (float x : {-1.f, 1.f})
                makeBall(e, "ball", {x, 0, 0})->addComponent<Checker>();
        });
        world->setGravity({});
        steps(2);
        EXPECT_EQ(actorReports, c.actorReports);
        EXPECT_EQ(laterZoneReports, c.laterZoneReports);
    }
}

// ---------------------------------------------------------------- joints

TEST_F(PhysicsTest, AFixedJointActsAndGoesInTheStepItIsMadeAndDestroyed) {
    load([](Engine& e) {
        GameObject* ball = makeBall(e, "ball", {0, 0, 0});
        ball->addComponent<InStep>();
    });
    GameObject* ball = engine.find("ball");
    auto* inStep = ball->getComponent<InStep>();
    steps(20);
    FixedJoint* joint = nullptr;
    inStep->run = [&] {
        joint = ball->addComponent<FixedJoint>();  // to the world
        EXPECT_TRUE(joint->isJoined());
        EXPECT_EQ(world->jointCount(), 1);
    };
    float y = ball->position().y;
    steps(1);
    float fallWhileFree = 9.81f * 0.4f * 0.02f;
    EXPECT_LT(std::abs(ball->position().y - y), 0.1f * fallWhileFree);
    y = ball->position().y;
    steps(20);
    EXPECT_NEAR(ball->position().y, y, 1e-3);

    inStep->run = [&] {
        engine.destroyComponent(joint);
        EXPECT_EQ(world->jointCount(), 0);
    };
    y = ball->position().y;
    steps(1);
    EXPECT_LT(ball->position().y, y - 0.002f);  // fell in that very step
}

// The scene's set-up for the swing: a body pinned by a hinge at the catch point, the ball
// fixed to it. With or without the ball's rotation frozen, it swings on a rope of fixed
// length.
// Pinned to the world, a body still meets the static world: a hinged ball swings down onto
// a floor under its pivot and rests there, not through it.
TEST_F(PhysicsTest, ABodyHingedToTheWorldLandsOnAFloorUnderItsPivot) {
    load([](Engine& e) {
        makeBox(e, "floor", {0.5f, -1.1f, 0}, {4, 1, 1}, false);
        GameObject* ball = makeBall(e, "ball", {1, 0, 0});
        ball->addComponent<HingeJoint>()->anchor = {-1, 0, 0};
    });
    steps(150);
    GameObject* ball = engine.find("ball");
    EXPECT_GT(ball->position().y, -0.2f);
    EXPECT_NEAR(distance(ball->position(), Vec3{}), 1, 0.05f);
}

TEST_F(PhysicsTest, ABallFixedToAHingedBodySwingsAtRopeLength) {
    for (bool freeze : {false, true}) {
        SCOPED_TRACE(freeze ? "frozen rotation" : "free rotation");
        load([freeze](Engine& e) {
            GameObject* pin = makeBox(e, "pin", {0, 10, 0}, {0.3f, 0.3f, 1}, true);
            pin->addComponent<Rigidbody>()->mass = 0.1f;
            pin->addComponent<HingeJoint>();
            GameObject* ball = makeBall(e, "ball", {-3, 10, 0});
            ball->getComponent<Rigidbody>()->freezeRotation = freeze;
        });
        GameObject* pin = engine.find("pin");
        GameObject* ball = engine.find("ball");
        steps(1);
        auto* joint = ball->addComponent<FixedJoint>();
        joint->setConnectedBody(pin->getComponent<Rigidbody>());
        ASSERT_TRUE(joint->isJoined());

        int signChanges = 0;
        float lastVx = 0, maxRopeError = 0, lowest = 10;
        for (int i = 0; i < 500; ++i) {
            steps(1);
            float vx = ball->getComponent<Rigidbody>()->velocity().x;
            if (std::abs(vx) > 0.5f && lastVx * vx < 0) ++signChanges;
            if (std::abs(vx) > 0.5f) lastVx = vx;
            maxRopeError =
                std::max(maxRopeError, std::abs(distance(ball->position(), pin->position()) - 3));
            lowest = std::min(lowest, ball->position().y);
        }
        EXPECT_GE(signChanges, 3);  // ten seconds of a three-unit pendulum
        EXPECT_LT(maxRopeError, 0.05f);
        EXPECT_NEAR(lowest, 7, 0.05f);
        EXPECT_NEAR(pin->position().x, 0, 0.01f);
        EXPECT_NEAR(pin->position().y, 10, 0.01f);

        // Letting go: the ball flies off.
        engine.destroyComponent(joint);
        steps(50);
        EXPECT_GT(distance(ball->position(), pin->position()), 3.5f);
    }
}

// The whole catch as the game plays it: a hinged hook body that code flies up to the
// ceiling, re-anchored wherever it is moved; on its first stay the ball is fixed to it and
// swings about the catch point. The matrix keeps the hook from catching on the ball.
TEST_F(PhysicsTest, TheHookCatchesTheCeilingAndTheBallSwingsFromThere) {
    class Catcher : public Behaviour<Catcher> {
      public:
        Ref<GameObject> ball;
        FixedJoint* joint = nullptr;
        void onTriggerStay(Collider&) override {
            if (joint) return;
            joint = ball->addComponent<FixedJoint>();
            joint->setConnectedBody(gameObject().getComponent<Rigidbody>());
            gameObject().getComponent<Mover>()->setEnabled(false);
        }
    };
    load([](Engine& e) {
        makeBox(e, "ceiling", {5, 12, 0}, {40, 4, 1}, false)->setLayer(8);
        GameObject* ball = makeBall(e, "ball", {0, 0, 0});
        GameObject* hook = makeBox(e, "hook", {0, 0, 0}, {0.2f, 0.2f, 1}, true);
        hook->setLayer(9);
        hook->addComponent<Rigidbody>()->mass = 0.1f;
        hook->addComponent<HingeJoint>();
        hook->addComponent<Mover>()->perStep = {1, 2, 0};
        hook->addComponent<Catcher>()->ball = ball;
    });
    world->setLayerCollision(0, 9, false);
    steps(5);  // the hook reaches the ceiling's underside at y = 10
    GameObject* hook = engine.find("hook");
    GameObject* ball = engine.find("ball");
    ASSERT_TRUE(hook->getComponent<Catcher>()->joint);
    EXPECT_NEAR(hook->position().x, 5, 1e-3);
    EXPECT_NEAR(hook->position().y, 10, 1e-3);
    float rope = distance(ball->position(), hook->position());

    int signChanges = 0;
    float lastVx = 0, maxRopeError = 0;
    for (int i = 0; i < 400; ++i) {
        steps(1);
        float vx = ball->getComponent<Rigidbody>()->velocity().x;
        if (i == 10) {
            EXPECT_GT(vx, 0.5f);  // toward the catch point first
        }
        if (std::abs(vx) > 0.5f && lastVx * vx < 0) ++signChanges;
        if (std::abs(vx) > 0.5f) lastVx = vx;
        maxRopeError =
            std::max(maxRopeError, std::abs(distance(ball->position(), hook->position()) - rope));
    }
    EXPECT_GE(signChanges, 1);
    EXPECT_LT(maxRopeError, 0.05f);
    EXPECT_NEAR(hook->position().x, 5, 0.02f);
    EXPECT_NEAR(hook->position().y, 10, 0.02f);
    world->setLayerCollision(0, 9, true);
}

TEST_F(PhysicsTest, AJointWhoseBodyIsDestroyedHoldsNothing) {
    load([](Engine& e) {
        GameObject* pin = e.createObject("pin");
        pin->setPosition({0, 5, 0});
        pin->addComponent<Rigidbody>()->setKinematic(true);
        makeBall(e, "ball", {0, 0, 0});
    });
    GameObject* ball = engine.find("ball");
    auto* joint = ball->addComponent<FixedJoint>();
    joint->setConnectedBody(engine.find("pin")->getComponent<Rigidbody>());
    steps(10);
    EXPECT_NEAR(ball->position().y, 0, 1e-3);
    engine.destroy(engine.find("pin"));
    EXPECT_FALSE(joint->isJoined());
    EXPECT_EQ(world->jointCount(), 0);
    steps(10);
    EXPECT_LT(ball->position().y, -0.1f);
    EXPECT_FALSE(joint->isJoined());
}

// At 60 frames a second and 50 steps, one frame in six runs no step. A body drawn between
// its last two steps still moves in every frame, with what it carries; the physics and
// what game code reads stay exactly as without it.
TEST(InterpolationTest, ABodyIsDrawnBetweenItsLastTwoStepsAndTheGameSeesNoDifference) {
    struct Run {
        std::vector<float> physicsX, drawnX, childDrawnX;
    };
    auto run = [](bool interpolate) {
        FixedFrameClock clock{1.0 / 60};
        Engine engine;
        engine.setFrameClock(&clock);
        engine.setPhysics(std::make_unique<PhysicsWorld>());
        PhysicsWorld::of(engine)->setGravity({0, -9.81f, 0});
        engine.loadScene("drawn", [&](Engine& e) {
            GameObject* ball = makeBall(e, "ball", {0, 0, 0});
            ball->getComponent<Rigidbody>()->interpolate = interpolate;
            ball->getComponent<Rigidbody>()->setVelocity({10, 5, 0});
            e.createObject("trail", ball)->setLocalPosition({-1, 0, 0});
        });
        GameObject* ball = engine.find("ball");
        GameObject* trail = engine.find("trail");
        Run r;
        float lastPhysicsX = 0, previousPhysicsX = 0;
        for (int frame = 0; frame < 60; ++frame) {
            uint64_t steps = engine.time().physicsSteps;
            engine.runFrame();
            if (engine.time().physicsSteps != steps) {  // at most one a frame here
                previousPhysicsX = lastPhysicsX;
                lastPhysicsX = ball->position().x;
            }
            r.physicsX.push_back(ball->position().x);
            r.drawnX.push_back(ball->drawnPosition().x);
            r.childDrawnX.push_back(trail->drawnPosition().x);
            if (interpolate && frame > 1) {
                // Between the last two physics states, as far as the frame ran into the next.
                float f = engine.time().stepFraction;
                EXPECT_NEAR(ball->drawnPosition().x,
                            previousPhysicsX + (lastPhysicsX - previousPhysicsX) * f, 1e-4)
                    << frame;
            }
        }
        // Put somewhere by code: drawn there at once, not swept across the jump.
        ball->setPosition({100, 0, 0});
        engine.runFrame();
        engine.runFrame();
        EXPECT_NEAR(ball->drawnPosition().x, ball->position().x, 0.5f);
        return r;
    };
    Run plain = run(false);
    Run drawn = run(true);
    EXPECT_EQ(drawn.physicsX, plain.physicsX);
    EXPECT_EQ(plain.drawnX, plain.physicsX);
    int stillFrames = 0;
    for (size_t i = 2; i < drawn.drawnX.size(); ++i) {
        stillFrames += plain.physicsX[i] == plain.physicsX[i - 1] ? 1 : 0;
        EXPECT_GT(drawn.drawnX[i], drawn.drawnX[i - 1]) << i;
        EXPECT_NEAR(drawn.childDrawnX[i], drawn.drawnX[i] - 1, 1e-4) << i;
    }
    EXPECT_GE(stillFrames, 8);  // the frames that used to show no movement
}

}  // namespace
}  // namespace tvk
