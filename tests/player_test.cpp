#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particles.h"
#include "platform/render/renderers.h"
#include "platform/ui/widgets.h"
#include "player/follow_player.h"
#include "player/hook.h"
#include "player/line_to_hook.h"
#include "player/player_controller.h"
#include "player/player_death_controller.h"
#include "player/player_empower.h"
#include "support/harness.h"
#include "ui/increase_text.h"

namespace tvk {
namespace {

constexpr int kGroundLayer = 8;
constexpr int kCeilingLayer = 9;
constexpr int kHookLayer = 10;
constexpr int kPlayerLayer = 11;
constexpr int kWallLayer = 12;
constexpr size_t kSwooshIndex = 5;

// Counts the sounds that actually start, by clip name.
class SoundCounter final : public Trace {
  public:
    void emit(std::string_view ev, nlohmann::json fields) override {
        if (ev == "sound" && fields.value("clip", "") == "swoosh") ++swooshes;
    }
    int swooshes = 0;
};

void expectNear(Vec3 got, Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

struct SceneOptions {
    bool gravity = false;
    // Bottom face of a static ceiling box; none when not positive.
    float ceilingBottom = 0;
    bool ballTurns = true;
};

// The ball, its hook and rope, the hub, the sounds, the score and a following camera: the
// parts of the game scene that the player's components meet.
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LayerTable::registerLayer(kGroundLayer, "Ground");
        LayerTable::registerLayer(kCeilingLayer, "Ceiling");
        LayerTable::registerLayer(kHookLayer, "Hook");
        LayerTable::registerLayer(kPlayerLayer, "Player");
        LayerTable::registerLayer(kWallLayer, "Wall");
        // One physics step per frame, so a frame and a step are the same thing here.
        h.frameClock().setStep(0.02);
        h.engine().setTrace(&sounds);
        // Like the game's, the world outlives the scene loads of one test.
        auto physics = std::make_unique<PhysicsWorld>();
        world = physics.get();
        world->setLayerCollision(kHookLayer, kPlayerLayer, false);
        world->setLayerCollision(kHookLayer, kGroundLayer, false);
        world->setLayerCollision(kHookLayer, kWallLayer, false);
        world->setLayerCollision(kCeilingLayer, kPlayerLayer, false);
        h.engine().setPhysics(std::move(physics));
    }

    void build(SceneOptions opt = {}) {
        world->setGravity(opt.gravity ? Vec3{0, -9.81f, 0} : Vec3{});
        h.load("game", [opt](Engine& e) {
            e.createObject("events")->addComponent<GameEventsCollection>();
            e.createObject("score")->addComponent<ScoreHandler>();

            GameObject* source = e.createObject("source");
            source->addComponent<AudioSource>();
            auto* sm = e.createObject("sounds")->addComponent<SoundsManager>();
            sm->baseSource = source->getComponent<AudioSource>();
            for (size_t i = 0; i <= kSwooshIndex; ++i) {
                auto clip = std::make_shared<AudioClip>();
                clip->name = i == kSwooshIndex ? "swoosh" : "other" + std::to_string(i);
                clip->length = 0.5f;
                sm->gameSounds.push_back(clip);
            }

            GameObject* popup = e.createObject("popup");
            popup->addComponent<TextLabel>();
            popup->addComponent<IncreaseText>();

            GameObject* hookObject = e.createObject("hook");
            hookObject->setLayer(kHookLayer);
            // The body the ball is fixed to: free to turn, pinned to the world wherever the
            // hook is put. A mass like the ball's keeps the joints stiff.
            auto* hookBody = hookObject->addComponent<Rigidbody>();
            hookBody->gravityScale = 0;
            hookObject->addComponent<HingeJoint>();
            auto* hookVolume = hookObject->addComponent<SphereCollider>();
            hookVolume->setRadius(0.2f);
            hookVolume->setTrigger(true);
            hookObject->addComponent<Hook>();

            GameObject* ball = e.createObject("ball");
            ball->setLayer(kPlayerLayer);
            auto* body = ball->addComponent<Rigidbody>();
            body->freezeRotation = !opt.ballTurns;
            ball->addComponent<SphereCollider>()->setRadius(0.5f);
            ball->addComponent<Renderer>();
            auto* controller = ball->addComponent<PlayerController>();
            controller->hookRigid = hookBody;
            auto* death = ball->addComponent<PlayerDeathController>();
            auto* fire = ball->addComponent<ParticleEmitter>();
            ball->addComponent<PlayerEmpower>()->firePlayerParticle = fire;

            GameObject* rope = e.createObject("rope", ball);
            rope->addComponent<LineRenderer>();
            rope->addComponent<LineToHook>();

            GameObject* halo = e.createObject("halo", ball);
            GameObject* explosion = e.createObject("explosion", ball);
            explosion->setActive(false);
            death->haloParticle = halo;
            death->explosionParticle = explosion;

            e.createObject("camera")->addComponent<FollowPlayer>()->positionOffset = {0, 2, -10};

            if (opt.ceilingBottom > 0) {
                GameObject* ceiling = e.createObject("ceiling");
                ceiling->setLayer(kCeilingLayer);
                ceiling->setPosition({0, opt.ceilingBottom + 5, 0});
                ceiling->addComponent<BoxCollider>()->setSize({200, 10, 1});
            }
        });
        player = h.findComponent<PlayerController>();
        hook = Hook::current.get();
        events = GameEventsCollection::instance.get();
        h.step();  // first updates
    }

    // Opens the start gate with a tap; the hook is back on the ball afterwards.
    void startRun() {
        events->StartGame();
        tap();
    }
    void tap() {
        h.pointer().press();
        h.step();
        h.pointer().release();
        h.step();
    }
    void hold(int steps) {
        if (!h.pointer().held()) h.pointer().press();
        h.step(steps);
    }
    void release() {
        h.pointer().release();
        h.step();
    }

    Vec3 ballPos() const { return player->gameObject().position(); }
    Vec3 hookPos() const { return hook->gameObject().position(); }
    Rigidbody& body() const { return *player->body(); }
    int jointsOnBall() const {
        int n = 0;
        for (const auto& c : player->gameObject().components())
            n += (c->alive() && dynamic_cast<FixedJoint*>(c.get())) ? 1 : 0;
        return n;
    }

    SoundCounter sounds;  // outlives the harness, which may trace while it shuts down
    testing::Harness h;
    PhysicsWorld* world = nullptr;
    PlayerController* player = nullptr;
    Hook* hook = nullptr;
    GameEventsCollection* events = nullptr;
};

// One step of flight at the 0.02 s physics step.
constexpr Vec3 kFlightStep{1, 2, 0};

TEST_F(PlayerTest, TouchIsIgnoredUntilTheRunStartsThenTheStartingTouchFiresAtOnce) {
    build();
    Vec3 rest = hookPos();

    hold(3);  // the menu shows: nothing moves
    EXPECT_FALSE(player->gameStart);
    expectNear(hookPos(), rest);

    // A touch already held when the run starts is not a touch going down.
    events->StartGame();
    h.step(2);
    EXPECT_FALSE(player->gameStart);
    expectNear(hookPos(), rest);

    h.pointer().release();
    h.step();
    h.pointer().press();
    h.step();
    EXPECT_TRUE(player->gameStart);
    expectNear(hookPos(), ballPos() + kFlightStep);
}

TEST_F(PlayerTest, HookFliesWhileHeldAndComesBackOnTheFirstReleasedStep) {
    build();
    startRun();
    Vec3 from = ballPos();

    hold(5);
    expectNear(hookPos(), from + kFlightStep * 5);
    hold(20);  // nothing limits the flight
    expectNear(hookPos(), from + kFlightStep * 25);
    EXPECT_FALSE(player->hooked);

    release();
    expectNear(hookPos(), ballPos());
    EXPECT_TRUE(player->canUseHook);  // nothing was caught, so no cooling

    hold(1);
    expectNear(hookPos(), ballPos() + kFlightStep);
}

TEST_F(PlayerTest, CatchJoinsTheBallOnceAndReleaseLetsGoAtOnce) {
    build({.ceilingBottom = 9});
    startRun();
    int jointsBefore = world->jointCount();

    // The hook's volume (radius 0.2) reaches the ceiling at y = 9 in the fifth step.
    hold(4);
    EXPECT_FALSE(player->hooked);
    hold(1);
    EXPECT_TRUE(player->hooked);
    ASSERT_TRUE(player->joint);
    EXPECT_EQ(player->joint->connectedBody(), player->hookRigid.get());
    EXPECT_TRUE(player->joint->isJoined());
    EXPECT_EQ(sounds.swooshes, 1);
    Vec3 caught = hookPos();

    // The hook stays in contact and keeps reporting: same joint, no more sound, and the
    // hook no longer flies.
    hold(30);
    EXPECT_EQ(jointsOnBall(), 1);
    EXPECT_EQ(sounds.swooshes, 1);
    expectNear(hookPos(), caught, 1e-3f);

    release();
    EXPECT_FALSE(player->hooked);
    EXPECT_FALSE(player->joint);
    EXPECT_EQ(jointsOnBall(), 0);
    EXPECT_EQ(world->jointCount(), jointsBefore);
}

TEST_F(PlayerTest, AfterLettingGoAHeldTouchFiresOnlyOnceTwoStepsHavePassed) {
    build({.ceilingBottom = 9});
    startRun();
    hold(6);
    ASSERT_TRUE(player->hooked);

    release();  // step N: let go, the hook goes back on the ball
    EXPECT_FALSE(player->canUseHook);
    Vec3 parked = hookPos();

    hold(1);  // step N+1: the touch is held, but nothing fires
    EXPECT_FALSE(player->hooked);
    expectNear(hookPos(), parked);
    EXPECT_TRUE(player->canUseHook);  // the second wait ends after this step's simulation

    hold(1);  // step N+2: fires at once
    expectNear(hookPos(), parked + kFlightStep);
}

TEST_F(PlayerTest, RestingHookThatTouchesSomethingJoinsForOneStepThenCoolsDown) {
    build();
    startRun();
    // Something the hook can meet, right where it rides on the ball.
    GameObject* ledge = h.engine().createObject("ledge");
    ledge->setLayer(kCeilingLayer);
    ledge->setPosition(ballPos());
    ledge->addComponent<BoxCollider>();

    h.step();
    EXPECT_TRUE(player->hooked);
    EXPECT_EQ(sounds.swooshes, 1);
    h.step();  // released: let go
    EXPECT_FALSE(player->hooked);
    EXPECT_FALSE(player->canUseHook);
    h.step();  // still in contact, but cooling: no catch
    EXPECT_FALSE(player->hooked);
    EXPECT_TRUE(player->canUseHook);
    h.step();
    EXPECT_TRUE(player->hooked);
    EXPECT_EQ(sounds.swooshes, 2);
}

struct CapCase {
    const char* name;
    Vec3 velocity;
    bool held;
    float wantVx;
};

TEST_F(PlayerTest, ForwardSpeedIsCappedOnlyWhileReleased) {
    const CapCase cases[] = {
        {"fast", {20, 5, 0}, false, 13}, {"at the cap", {13, -4, 0}, false, 13},
        {"slow", {10, 5, 0}, false, 10}, {"backwards", {-20, 5, 0}, false, -20},
        {"held", {20, 5, 0}, true, 20},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        startRun();
        if (c.held) h.pointer().press();
        body().setVelocity(c.velocity);
        h.step();
        EXPECT_FLOAT_EQ(body().velocity().x, c.wantVx);
        EXPECT_FLOAT_EQ(body().velocity().y, c.velocity.y);
    }
}

TEST_F(PlayerTest, HoldingWhileHookedPushesForwardEveryStep) {
    build();
    startRun();
    // Hooked without a joint: the push alone acts on the free ball.
    player->hooked = true;
    hold(10);
    EXPECT_NEAR(body().velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body().velocity().y, 0.f, 1e-6f);
}

TEST_F(PlayerTest, BallFixedToTheHingedHookSwingsAboutTheCatchPoint) {
    // Both ways the ball may be built: turning with the rope, or kept upright.
    for (bool turns : {true, false}) {
        SCOPED_TRACE(turns ? "ball turns" : "ball keeps its rotation");
        build({.gravity = true, .ceilingBottom = 9, .ballTurns = turns});
        startRun();
        h.pointer().press();
        ASSERT_TRUE(h.stepUntil([&] { return player->hooked; }, 20));
        Vec3 pivot = hookPos();
        float radius = distance(ballPos(), pivot);

        // Let the swing carry the ball under the catch point and up the other side.
        float lowest = ballPos().y, furthest = ballPos().x;
        for (int i = 0; i < 150; ++i) {
            h.step();
            EXPECT_NEAR(distance(ballPos(), pivot), radius, 0.03f) << "step " << i;
            lowest = std::min(lowest, ballPos().y);
            furthest = std::max(furthest, ballPos().x);
        }
        expectNear(hookPos(), pivot, 1e-3f);
        EXPECT_NEAR(lowest, pivot.y - radius, 0.1f);
        EXPECT_GT(furthest, pivot.x + 1);
        h.pointer().release();
    }
}

TEST_F(PlayerTest, RopeRunsFromItsObjectToTheHookAndWithoutAHookDrawsNothing) {
    build();
    startRun();
    hold(3);
    const LineRenderer& line = *LineToHook::instance->lineRenderer();
    expectNear(line.positions[0], LineToHook::instance->gameObject().position());
    expectNear(line.positions[1], hookPos());

    h.engine().destroy(&hook->gameObject());
    LineToHook::instance->lineRenderer()->positions = {Vec3{7, 7, 7}, Vec3{8, 8, 8}};
    // Firing, holding and letting go without a hook leave everything as it is.
    hold(3);
    release();
    tap();
    EXPECT_EQ(line.positions[0], (Vec3{7, 7, 7}));
    EXPECT_EQ(line.positions[1], (Vec3{8, 8, 8}));
}

// Falling with the hook at rest, the rope has no length, and it sits on the ball as the step
// left it, not where the hook was put before the step.
TEST_F(PlayerTest, RestingRopeHasNoLengthAtTheBallAfterTheStep) {
    build({.gravity = true});
    startRun();
    h.step(10);
    ASSERT_FALSE(player->hooked);
    const LineRenderer& line = *LineToHook::instance->lineRenderer();
    for (int i = 0; i < 10; ++i) {
        h.step();
        expectNear(line.positions[0], ballPos());
        expectNear(line.positions[1], ballPos());
    }
    hold(1);  // firing: the rope runs to the flying hook again
    expectNear(line.positions[1], hookPos());
    EXPECT_GT(distance(line.positions[0], line.positions[1]), 1.f);
}

// A ball drawn between its steps carries the camera's picture and the rope with it; the
// camera's own position, which game code reads, stays the ball's plus the offset.
TEST_F(PlayerTest, CameraAndRopeFollowTheBallWhereItIsDrawn) {
    build({.gravity = true});
    body().interpolate = true;
    h.frameClock().setStep(1.0 / 60);
    startRun();
    const GameObject& camera = *h.find("camera");
    const LineRenderer& line = *LineToHook::instance->lineRenderer();
    float lastDrawnY = player->gameObject().drawnPosition().y;
    for (int i = 0; i < 30; ++i) {
        h.step();
        Vec3 drawn = player->gameObject().drawnPosition();
        expectNear(camera.position(), ballPos() + Vec3{0, 2, -10});
        expectNear(camera.drawnPosition(), drawn + Vec3{0, 2, -10});
        expectNear(line.positions[0], drawn);
        expectNear(line.positions[1], drawn);
        if (i > 2) {
            EXPECT_LT(drawn.y, lastDrawnY) << i;  // falling in every frame
        }
        lastDrawnY = drawn.y;
    }
}

// Something on a layer, in the ball's way as it moves right.
void placeObstacle(Engine& e, int layer) {
    GameObject* o = e.createObject("obstacle");
    o->setLayer(layer);
    o->setPosition({3, 0, 0});
    auto* box = o->addComponent<BoxCollider>();
    box->setSize({1, 4, 1});
    box->setTrigger(true);
}

TEST_F(PlayerTest, OnlyTheGroundLayerKills) {
    for (int layer : {kWallLayer, 0, kGroundLayer}) {
        SCOPED_TRACE(LayerTable::layerToName(layer));
        build();
        placeObstacle(h.engine(), layer);
        body().setVelocity({10, 0, 0});
        h.step(30);
        auto* death = h.findComponent<PlayerDeathController>();
        EXPECT_EQ(death->dead(), layer == kGroundLayer);
        EXPECT_EQ(events->isDead(), layer == kGroundLayer);
    }
}

TEST_F(PlayerTest, DeathFreezesAndHidesTheBallOnceAndTheCameraKeepsFollowing) {
    build();
    startRun();
    GameObject& ball = player->gameObject();
    ball.setPosition({61, 0, 0});
    h.step();
    auto* death = ball.getComponent<PlayerDeathController>();
    death->Die();

    EXPECT_TRUE(body().isKinematic());
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(h.find("rope")->activeSelf());
    EXPECT_FALSE(ball.getComponent<Renderer>()->enabled());
    EXPECT_FALSE(h.find("halo")->activeSelf());
    EXPECT_TRUE(h.find("explosion")->activeSelf());
    EXPECT_TRUE(events->isDead());
    EXPECT_EQ(ScoreHandler::instance->score, 10);  // 61 / 6, truncated

    // A second death does nothing: what it would undo stays undone.
    h.find("halo")->setActive(true);
    death->Die();
    EXPECT_TRUE(h.find("halo")->activeSelf());

    // The dead ball no longer obeys the touch, and does not move on its own.
    Vec3 at = ballPos();
    hold(5);
    release();
    expectNear(ballPos(), at);
    expectNear(h.find("camera")->position(), at + Vec3{0, 2, -10});

    // Moved by code, the camera still goes with it.
    ball.setPosition({80, 3, 0});
    h.step();
    expectNear(h.find("camera")->position(), Vec3{80, 5, -10});
}

TEST_F(PlayerTest, SmashChainIsWorthTwoThreeThenFourAndAMissStartsItAgain) {
    build();
    PlayerEmpower& empower = *PlayerEmpower::instance;
    const TextLabel& popup = *h.find("popup")->getComponent<TextLabel>();
    int points = ScoreHandler::instance->specialPoints;
    for (int want : {2, 3, 4, 4, 4}) {
        empower.IncreaseEmpower();
        EXPECT_EQ(ScoreHandler::instance->specialPoints - points, want);
        EXPECT_EQ(popup.text, "+" + std::to_string(want));
        points = ScoreHandler::instance->specialPoints;
    }
    empower.ResetEmpower();
    empower.IncreaseEmpower();
    EXPECT_EQ(ScoreHandler::instance->specialPoints - points, 2);
}

TEST_F(PlayerTest, FireTrailGrowsWithTheChain) {
    struct Row {
        int chain;
        float rate, size;
    };
    const Row rows[] = {{0, 20, 0.6f}, {1, 26.667f, 0.8f}, {2, 33.333f, 1.0f}, {3, 40, 1.2f}};
    build();
    PlayerEmpower& empower = *PlayerEmpower::instance;
    const ParticleEmitter& fire = *empower.firePlayerParticle;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chain);
        empower.ResetEmpower();
        for (int i = 0; i < r.chain; ++i)
            empower.IncreaseEmpower();
        h.step();
        EXPECT_NEAR(fire.emission.rateOverDistance, r.rate, 1e-3f);
        EXPECT_NEAR(fire.main.startSizeMultiplier, r.size, 1e-5f);
    }
    // A longer chain stays at the top.
    empower.IncreaseEmpower();
    h.step();
    EXPECT_NEAR(fire.emission.rateOverDistance, 40, 1e-4f);
}

}  // namespace
}  // namespace tvk
