#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace tvk {
namespace {

// Components are made inside the engine and have no path to the fixture, so they reach its log
// through this pointer. It is null between tests, and note then drops the event.
std::vector<std::string>* g_events = nullptr;
void note(std::string e) {
    if (g_events) g_events->push_back(std::move(e));
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events = &events; }
    // Runs before the fixture's members are destroyed, so notes sent while the engine is torn down
    // do not reach the log.
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
    Engine engine;
};

// Records its lifecycle under its object's name.
class Recorder : public Behaviour<Recorder> {
  public:
    void onCreate() override { note(gameObject().name() + ".create"); }
    void onStart() override { note(gameObject().name() + ".start"); }
    void onEnable() override { note(gameObject().name() + ".enable"); }
    void onDisable() override { note(gameObject().name() + ".disable"); }
    void onDestroy() override { note(gameObject().name() + ".destroy"); }
};

// Loading makes two passes over the active objects: all creates first, then all enables, so an
// onEnable may rely on its neighbours having been created. The hidden object is switched off
// inside the build function and gets neither call.
TEST_F(EngineTest, SceneLoadCreatesEverythingBeforeAnyFirstUpdate) {
    engine.loadScene("game", [](Engine& e) {
        e.createObject("a")->addComponent<Recorder>();
        GameObject* b = e.createObject("b");
        b->addComponent<Recorder>();
        e.createObject("child", b)->addComponent<Recorder>();
        GameObject* hidden = e.createObject("hidden");
        hidden->addComponent<Recorder>();
        hidden->setActive(false);
    });
    EXPECT_EQ(events, (std::vector<std::string>{"a.create", "b.create", "child.create", "a.enable",
                                                "b.enable", "child.enable"}));
    events.clear();
    engine.runFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"a.start", "b.start", "child.start"}));

    // An object activated later is created then, and started before its next frame.
    events.clear();
    // Outside a frame, activation runs create and enable within the call itself, while start is
    // left to the next frame.
    engine.find("hidden")->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"hidden.create", "hidden.enable"}));
    engine.runFrame();
    EXPECT_EQ(events.back(), "hidden.start");
}

// Notes each callback and each kind of routine resumption of one frame.
class OrderProbe : public Behaviour<OrderProbe> {
  public:
    void onStart() override {
        startRoutine(physicsWaiter());
        startRoutine(frameWaiter());
        startRoutine(endWaiter());
    }
    void onPhysicsStep() override { note("physics-callback"); }
    void onFrame() override { note("frame-callback"); }
    Routine physicsWaiter() {
        for (;;) {
            co_await waitPhysicsStep();
            note("physics-routine");
        }
    }
    Routine frameWaiter() {
        for (;;) {
            co_await waitFrame();
            note("frame-routine");
        }
    }
    Routine endWaiter() {
        for (;;) {
            co_await waitEndOfFrame();
            note("end-routine");
        }
    }
};

class RenderProbe : public FrameRenderer {
  public:
    void render(Engine&) override { note("render"); }
};

TEST_F(EngineTest, FrameRunsInTheDocumentedOrder) {
    // The engine is given the addresses of these locals and outlives them, so no frame may run
    // after the test body ends.
    RenderProbe renderer;
    engine.setRenderer(&renderer);
    FixedFrameClock clock(0.02);  // exactly one physics step per frame at scale 1
    engine.setFrameClock(&clock);
    engine.loadScene("s", [](Engine& e) { e.createObject("probe")->addComponent<OrderProbe>(); });
    // The first frame runs onStart, which starts the three routines. Its notes are thrown away so
    // that the second frame shows the steady order.
    engine.runFrame();
    events.clear();
    engine.runFrame();
    EXPECT_EQ(events,
              (std::vector<std::string>{"physics-callback", "physics-routine", "frame-callback",
                                        "frame-routine", "render", "end-routine"}));
}

TEST_F(EngineTest, PhysicsStepsFollowTheTimeScale) {
    engine.loadScene("s", [](Engine&) {});
    engine.setTimeScale(1.1f);
    engine.runFrames(60 * 10);  // ten real seconds at 60 frames per second
    // 600 frames of 1/60 s at scale 1.1 make 11 s of game time, or 550 steps of 0.02 s: 55 for
    // each real second. The tolerance allows two steps either way in total.
    EXPECT_NEAR(double(engine.time().physicsSteps) / 10.0, 55.0, 0.2);

    uint64_t before = engine.time().physicsSteps;
    engine.setTimeScale(0);
    engine.runFrames(120);
    EXPECT_EQ(engine.time().physicsSteps, before);
    EXPECT_EQ(engine.time().frameDelta, 0.f);
}

TEST_F(EngineTest, LongFramesAreClamped) {
    FixedFrameClock clock(5.0);
    engine.setFrameClock(&clock);
    engine.loadScene("s", [](Engine&) {});
    engine.runFrame();
    // Unclamped, a 5 s frame would owe 250 steps. The bound is what fits in maxRealDelta, plus one
    // for rounding in the division.
    EXPECT_LE(engine.time().physicsSteps, uint64_t(engine.time().maxRealDelta / 0.02f) + 1);
}

// A hit-stop slows game time for real time, on top of the time scale: a frame it ends in is
// slowed for its part only, a second call keeps the longer and the slower, and at scale 0
// the game stays stopped while the slow-down runs out.
TEST_F(EngineTest, ASlowDownLastsItsRealTimeOnTopOfTheTimeScale) {
    FixedFrameClock clock(0.02);
    engine.setFrameClock(&clock);
    engine.loadScene("s", [](Engine&) {});
    engine.setTimeScale(1.1f);
    engine.slowDown(0.1f, 0.05);
    engine.slowDown(0.5f, 0.03);  // shorter and less slow: changes nothing
    std::vector<float> deltas;
    for (int i = 0; i < 4; ++i) {
        engine.runFrame();
        deltas.push_back(engine.time().frameDelta);
    }
    const float slow = 0.02f * 1.1f * 0.1f;
    EXPECT_NEAR(deltas[0], slow, 1e-6);
    EXPECT_NEAR(deltas[1], slow, 1e-6);
    EXPECT_NEAR(deltas[2], 1.1f * (0.01f * 0.1f + 0.01f), 1e-6);  // half of it slowed
    EXPECT_NEAR(deltas[3], 0.02f * 1.1f, 1e-6);

    engine.slowDown(0.5f, 0.02);
    engine.slowDown(0.2f, 0.01);  // slower: the slower pace for the longer time
    engine.runFrame();
    EXPECT_NEAR(engine.time().frameDelta, 0.02f * 1.1f * 0.2f, 1e-6);
    engine.setTimeScale(0);
    engine.slowDown(0.1f, 0.04);
    engine.runFrames(2);
    EXPECT_EQ(engine.time().frameDelta, 0.f);
    engine.setTimeScale(1);
    engine.runFrame();
    EXPECT_NEAR(engine.time().frameDelta, 0.02f, 1e-6);
}

class Waiter : public Behaviour<Waiter> {
  public:
    double seconds = 1;
    // Negative means the wait has not ended. The wait counts game time but is measured here in
    // real time, which lets the tests see the scale at work.
    double endedAtReal = -1;
    void onStart() override { startRoutine(run()); }
    Routine run() {
        double from = engine().time().realTime;
        co_await waitSeconds(seconds);
        endedAtReal = engine().time().realTime - from;
    }
};

TEST_F(EngineTest, SecondsOfGameTimeFollowTheScaleAndStandStillAtZero) {
    Waiter* w = nullptr;
    engine.loadScene("s", [&](Engine& e) { w = e.createObject("w")->addComponent<Waiter>(); });
    engine.setTimeScale(1.1f);
    engine.runFrames(120);
    // One game second at scale 1.1 lasts about 0.909 real seconds. A routine resumes only on a
    // frame, hence the slack of one frame.
    EXPECT_NEAR(w->endedAtReal, 1.0 / 1.1, 1.0 / 60 + 1e-6);

    Waiter* frozen = nullptr;
    engine.loadScene("s", [&](Engine& e) { frozen = e.createObject("f")->addComponent<Waiter>(); });
    engine.setTimeScale(0);
    // Ten real seconds pass with the routine already waiting, and none of them count. After the
    // scale returns to 1, 61 frames cover the full second with one frame to spare.
    engine.runFrames(600);
    EXPECT_LT(frozen->endedAtReal, 0);
    engine.setTimeScale(1);
    engine.runFrames(61);
    EXPECT_GT(frozen->endedAtReal, 0);
}

class Looper : public Behaviour<Looper> {
  public:
    int ticks = 0;
    void onStart() override { startRoutine(run()); }
    Routine run() {
        for (;;) {
            co_await waitFrame();
            ++ticks;
        }
    }
};

TEST_F(EngineTest, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
    Looper* child = nullptr;
    engine.loadScene("s", [&](Engine& e) {
        GameObject* parent = e.createObject("parent");
        child = e.createObject("child", parent)->addComponent<Looper>();
    });
    engine.runFrames(5);
    int seen = child->ticks;
    EXPECT_GT(seen, 0);
    engine.find("parent")->setActive(false);
    engine.runFrames(5);
    EXPECT_EQ(child->ticks, seen);
    // Switching off the parent ends the child's routine and takes it out of the scheduler, so it
    // is not merely paused.
    EXPECT_EQ(engine.scheduler().activeCount(), 0u);

    // Reactivation does not resume the old routine, and a new first update does not run.
    engine.find("parent")->setActive(true);
    engine.runFrames(5);
    EXPECT_EQ(child->ticks, seen);

    // The object is usable again after reactivation, but a routine has to be started by hand
    // because onStart does not run twice. Two frames then give two ticks.
    child->startRoutine(child->run());
    engine.runFrames(2);
    EXPECT_EQ(child->ticks, seen + 2);
    engine.destroy(engine.find("parent"));
    EXPECT_EQ(engine.scheduler().activeCount(), 0u);
}

class Chain : public Behaviour<Chain> {
  public:
    bool innerDone = false, outerDone = false;
    void onStart() override { startRoutine(outer()); }
    Routine inner() {
        co_await waitSeconds(0.5);
        innerDone = true;
    }
    Routine outer() {
        RoutineId id = startRoutine(inner());
        co_await waitRoutine(id);
        // Copies the inner flag instead of setting true, so the outer flag also proves that the
        // inner routine had finished before this one resumed.
        outerDone = innerDone;
    }
};

TEST_F(EngineTest, ARoutineCanWaitForAnother) {
    Chain* c = nullptr;
    engine.loadScene("s", [&](Engine& e) { c = e.createObject("c")->addComponent<Chain>(); });
    // 20 frames are 0.33 s, short of the inner wait of 0.5 s; 40 frames are 0.67 s, past it.
    engine.runFrames(20);
    EXPECT_FALSE(c->outerDone);
    engine.runFrames(20);
    EXPECT_TRUE(c->outerDone);
}

// Each pass resumes its waiting routines in the order of their records (a freed record goes
// to the next routine started), whatever pass they waited in before; a wait made during a
// pass is served by the next one; a wait for seconds stays until it is over.
TEST(SchedulerTest, PassesResumeTheirRoutinesInRecordOrder) {
    double time = 0;
    Scheduler s(&time);
    std::string log;
    auto stepper = [&](char name, int steps) -> Routine {
        for (int i = 0; i < steps; ++i) {
            co_await waitPhysicsStep();
            log += name;
        }
    };
    // Alternates between the end of the frame and the physics step.
    auto hopper = [&](char name) -> Routine {
        for (;;) {
            co_await waitEndOfFrame();
            log += char(name + 1);
            co_await waitPhysicsStep();
            log += name;
        }
    };
    auto starter = [&]() -> Routine {
        co_await waitPhysicsStep();
        log += 's';
        // Started inside the pass: its first wait belongs to the next one.
        s.start(nullptr, stepper('n', 1));
        co_await waitSeconds(1);
        log += 'S';
    };
    s.start(nullptr, stepper('a', 100));
    RoutineId b = s.start(nullptr, stepper('b', 100));
    s.start(nullptr, hopper('h'));
    s.start(nullptr, stepper('c', 100));
    s.resume(WaitKind::PhysicsStep);
    EXPECT_EQ(log, "abc");
    s.stop(b);
    s.start(nullptr, starter());  // takes b's record, ahead of the hopper's
    log.clear();
    s.resume(WaitKind::EndOfFrame);
    s.resume(WaitKind::PhysicsStep);
    EXPECT_EQ(log, "iashc");
    log.clear();
    s.resume(WaitKind::PhysicsStep);
    s.resumeFramePass();
    EXPECT_EQ(log, "acn");
    time = 1;
    log.clear();
    s.resume(WaitKind::EndOfFrame);
    s.resumeFramePass();
    s.resume(WaitKind::PhysicsStep);
    EXPECT_EQ(log, "iSahc");
}

// Holds references inside and outside its subtree.
class Linker : public Behaviour<Linker> {
  public:
    Ref<GameObject> inside;
    Ref<GameObject> outside;
    Ref<Linker> peer;
    int value = 0;
    // Redirects a copy's references: a target inside the copied subtree is swapped for its twin,
    // and one outside it is kept. A new Ref member must be added here too, while plain values such
    // as value need no entry.
    void remapRefs(const RefMap& m) override {
        inside.remap(m);
        outside.remap(m);
        peer.remap(m);
    }
};

TEST_F(EngineTest, CopiedSubtreeReferencesPointIntoTheCopy) {
    engine.loadScene("s", [](Engine& e) {
        GameObject* world = e.createObject("world");
        GameObject* tpl = e.createTemplate("Ring");
        GameObject* inner = e.createObject("Inner", tpl);
        inner->setLocalPosition({0, 1, 0});
        Linker* l = tpl->addComponent<Linker>();
        l->inside = inner;
        l->outside = world;
        l->value = 7;
        l->peer = inner->addComponent<Linker>();
    });
    GameObject* tpl = engine.findAll("Ring").front();
    EXPECT_FALSE(tpl->activeInHierarchy());
    // The copy is active although its template is not. Placing it at x 10 puts Inner, with its
    // local offset of y 1, at {10, 1, 0}.
    GameObject* c = engine.copy(*tpl, Vec3{10, 0, 0}, Quat{});
    ASSERT_TRUE(c->activeInHierarchy());
    Linker* l = c->getComponent<Linker>();
    GameObject* copyInner = c->findChild("Inner");
    EXPECT_EQ(l->inside.get(), copyInner);
    EXPECT_EQ(l->outside.get(), engine.find("world"));
    EXPECT_EQ(l->peer.get(), copyInner->getComponent<Linker>());
    EXPECT_EQ(l->value, 7);
    EXPECT_EQ(copyInner->position(), (Vec3{10, 1, 0}));
}

TEST_F(EngineTest, DestroyAfterCountsGameTime) {
    engine.loadScene("s", [](Engine& e) { e.createObject("doomed"); });
    Ref<GameObject> doomed = engine.find("doomed");
    engine.setTimeScale(2);
    engine.destroyAfter(doomed.get(), 1.0);
    engine.runFrames(29);  // 0.97 s of game time
    EXPECT_TRUE(doomed);
    engine.setTimeScale(0);
    engine.runFrames(600);
    EXPECT_TRUE(doomed);
    engine.setTimeScale(2);
    // Brings the total to 31 frames at scale 2, or 1.03 s of game time; the frozen frames between
    // added nothing.
    engine.runFrames(2);
    EXPECT_FALSE(doomed);
}

TEST_F(EngineTest, ReferencesToDestroyedObjectsReadEmpty) {
    engine.loadScene("s", [](Engine& e) {
        GameObject* p = e.createObject("p");
        e.createObject("kid", p)->addComponent<Recorder>();
    });
    Ref<GameObject> parent = engine.find("p");
    Ref<GameObject> kid = engine.find("kid");
    Ref<Recorder> rec = kid->getComponent<Recorder>();
    // Destroying the parent takes the child and its component along, and the references read empty
    // at once, before a frame has run.
    engine.destroy(parent.get());
    EXPECT_FALSE(parent);
    EXPECT_FALSE(kid);
    EXPECT_FALSE(rec);
    engine.runFrame();  // memory released; the references stay empty
    // A new object may take over the freed storage, and the old reference must not come to life
    // with it.
    engine.createObject("reuses-a-slot");
    EXPECT_FALSE(kid);

    engine.createObject("later");
    Ref<GameObject> later = engine.find("later");
    engine.runFrame();
    engine.destroyAtEndOfFrame(later.get());  // outside a frame: at once
    EXPECT_FALSE(later);
}

// Notes its object's name on each frame and each physics step.
class Ticker : public Behaviour<Ticker> {
  public:
    void onFrame() override { note(gameObject().name() + ".frame"); }
    void onPhysicsStep() override { note(gameObject().name() + ".step"); }
};
// Only on steps, so an object's places in the two hook lists differ.
class Stepper : public Behaviour<Stepper> {
  public:
    void onPhysicsStep() override { note(gameObject().name() + ".stepper"); }
};

// Object i has a Stepper when i is a multiple of 3 and a Ticker unless it is one of 5.
void makeNumbered(Engine& e, int i) {
    GameObject* o = e.createObject("o" + std::to_string(i));
    if (i % 3 == 0) o->addComponent<Stepper>();
    if (i % 5 != 0) o->addComponent<Ticker>();
}

// The lists close the gaps of destroyed objects once there are enough of them; an object
// destroyed after that must take out its own entries and no other's.
TEST_F(EngineTest, ObjectsDestroyedAfterTheListsCloseUpLeaveTheOthersRunning) {
    FixedFrameClock clock(0.02);  // one physics step per frame
    engine.setFrameClock(&clock);
    constexpr int kObjects = 200;
    engine.loadScene("s", [](Engine& e) {
        for (int i = 0; i < kObjects; ++i)
            makeNumbered(e, i);
    });
    engine.runFrame();
    std::vector<int> live(kObjects);
    for (int i = 0; i < kObjects; ++i)
        live[size_t(i)] = i;

    // Each frame, every live object and none other answers, in creation order.
    auto expectOnly = [&](const char* when) {
        std::vector<std::string> want, wantNames;
        for (int i : live) {
            if (i % 3 == 0) want.push_back("o" + std::to_string(i) + ".stepper");
            if (i % 5 != 0) want.push_back("o" + std::to_string(i) + ".step");
        }
        for (int i : live) {
            if (i % 5 != 0) want.push_back("o" + std::to_string(i) + ".frame");
            wantNames.push_back("o" + std::to_string(i));
        }
        events.clear();
        engine.runFrame();
        EXPECT_EQ(events, want) << when;
        std::vector<std::string> names;
        for (GameObject* o : engine.objects())
            if (o) names.push_back(o->name());
        EXPECT_EQ(names, wantNames) << when;
        EXPECT_EQ(engine.liveObjectCount(), live.size()) << when;
        for (const std::string& n : wantNames)
            EXPECT_NE(engine.find(n), nullptr) << when << ": " << n;
    };
    auto destroyWhere = [&](auto pick) {
        std::vector<int> kept;
        for (int i : live) {
            if (pick(i))
                engine.destroy(engine.find("o" + std::to_string(i)));
            else
                kept.push_back(i);
        }
        live = kept;
    };

    destroyWhere([](int i) { return i % 2 == 1; });  // enough gaps to close at the frame's end
    expectOnly("after the first close-up");
    destroyWhere([](int i) { return i % 4 == 0; });  // by the places the close-up wrote
    expectOnly("after the second close-up");
    for (int i = kObjects; i < kObjects + 3; ++i) {
        makeNumbered(engine, i);
        live.push_back(i);
    }
    destroyWhere([](int i) { return i == 2 || i == kObjects + 1; });  // a gap or two stays open
    engine.runFrame();
    expectOnly("after objects made and destroyed past the close-ups");
}

int g_staticCounter = 0;

// A component whose object survives reloads; a later copy removes itself.
class Survivor : public Behaviour<Survivor> {
  public:
    static Ref<Survivor> instance;
    void onCreate() override {
        // On a reload the build function makes a second object. It must return here after
        // destroying itself, or it would take over instance and be kept as well.
        if (instance && instance.get() != this) {
            engine().destroy(&gameObject());
            return;
        }
        instance = this;
        engine().keepAcrossLoads(&gameObject());
    }
};
Ref<Survivor> Survivor::instance;

TEST_F(EngineTest, ReloadKeepsSurvivorsAndStaticsAndRebuildsTheRest) {
    // The static outlives each test's engine, so it is cleared at both ends of the test.
    Survivor::instance = nullptr;
    auto build = [](Engine& e) {
        e.createObject("music")->addComponent<Survivor>();
        e.createObject("world")->addComponent<Recorder>();
    };
    engine.loadScene("game", build);
    engine.runFrame();
    Ref<Survivor> first = Survivor::instance;
    Ref<GameObject> world = engine.find("world");
    g_staticCounter = 42;

    engine.reloadScene();
    engine.runFrame();
    EXPECT_FALSE(world);
    EXPECT_TRUE(engine.find("world"));
    EXPECT_EQ(Survivor::instance.get(), first.get());
    EXPECT_EQ(engine.findAll("music").size(), 1u);
    EXPECT_EQ(g_staticCounter, 42);
    Survivor::instance = nullptr;
}

class ReloadDuringRoutine : public Behaviour<ReloadDuringRoutine> {
  public:
    static int resumed;
    void onStart() override { startRoutine(run()); }
    Routine run() {
        co_await waitFrame();
        // The reload removes the object whose routine is asking for it. The rebuilt object does
        // the same in turn, so no run should get past the wait below.
        engine().reloadScene();
        co_await waitSeconds(1);
        ++resumed;
    }
};
int ReloadDuringRoutine::resumed = 0;

TEST_F(EngineTest, ReloadInsideARoutineEndsItCleanly) {
    ReloadDuringRoutine::resumed = 0;
    engine.loadScene("s",
                     [](Engine& e) { e.createObject("r")->addComponent<ReloadDuringRoutine>(); });
    engine.runFrames(3);
    EXPECT_EQ(engine.findAll("r").size(), 1u);
    // Two seconds is longer than the one second wait, so a routine left over from a removed object
    // would have shown up in resumed.
    engine.runFrames(120);
    EXPECT_EQ(ReloadDuringRoutine::resumed, 0);
}

// The physics sync reads this every step for every collider and trusts it to change with
// any move above the object, and only then.
TEST(TransformVersionTest, FollowsEveryChangeAboveAndNothingElse) {
    Engine e;
    GameObject* root = e.createObject("root");
    GameObject* mid = e.createObject("mid", root);
    GameObject* leaf = e.createObject("leaf", mid);
    GameObject* other = e.createObject("other");
    root->setPosition({1, 0, 0});
    EXPECT_EQ(leaf->transformVersion(), root->transformVersion());
    uint64_t before = leaf->transformVersion();
    other->setPosition({2, 0, 0});
    EXPECT_EQ(leaf->transformVersion(), before);
    // The order matters: moving other counts in the last entry only because the entry before it
    // hung mid below other. The same kind of move left leaf's version alone earlier.
    const std::vector<std::function<void()>> changes = {
        [&] { root->setLocalScale({2, 2, 2}); },    [&] { mid->setLocalRotation({0, 0, 1, 0}); },
        [&] { leaf->setLocalPosition({0, 1, 0}); }, [&] { mid->setParent(other); },
        [&] { other->setPosition({3, 0, 0}); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        EXPECT_GT(leaf->transformVersion(), before);
        before = leaf->transformVersion();
    }
    // A new child starts where its parent's version stands, so it reads as unchanged since.
    EXPECT_EQ(e.createObject("new", leaf)->transformVersion(), leaf->transformVersion());
}

class Base : public Behaviour<Base> {};
class Derived : public Behaviour<Derived, Base> {};
class Unrelated : public Behaviour<Unrelated> {};

// The answer for a class is remembered: a miss for one class must not hide a component of
// another, a base must still find its subclasses, and a class must not be taken for another.
TEST(GetComponentTest, FindsByClassAndBaseAfterMisses) {
    Engine e;
    GameObject* a = e.createObject("a");
    a->addComponent<Unrelated>();
    // The second round asks again once the misses have been remembered; the component added
    // afterwards to this same object must still be found.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a->getComponent<Base>(), nullptr);
        EXPECT_EQ(a->getComponent<Derived>(), nullptr);
    }
    auto* d = a->addComponent<Derived>();
    EXPECT_EQ(a->getComponent<Base>(), d);
    EXPECT_EQ(a->getComponent<Derived>(), d);
    GameObject* b = e.createObject("b");
    auto* base = b->addComponent<Base>();
    EXPECT_EQ(b->getComponent<Derived>(), nullptr);
    EXPECT_EQ(b->getComponent<Base>(), base);
    EXPECT_EQ(componentCast<Unrelated>(d), nullptr);
    EXPECT_EQ(componentCast<Unrelated>(a->components().front().get()),
              a->getComponent<Unrelated>());
}

// Only objects made after the count given, the first of them by name, never a template.
TEST(FindTest, FindMadeAfterLooksOnlyAtNewerObjects) {
    Engine e;
    GameObject* old = e.createObject("x");
    uint64_t made = e.objectsMade();
    EXPECT_EQ(e.findMadeAfter("x", made), nullptr);
    e.createTemplate("x");
    GameObject* first = e.createObject("x");
    GameObject* second = e.createObject("x");
    EXPECT_EQ(e.findMadeAfter("x", made), first);
    EXPECT_EQ(e.findMadeAfter("x", 0), old);
    e.destroy(first);
    GameObject* copy = e.copy(*old);
    // The destroyed object is skipped at once, and second wins over copy because it was made
    // earlier.
    EXPECT_EQ(e.findMadeAfter("x", made), second);
    // One less than the current count leaves just the newest object, which shows that copies are
    // counted as made.
    EXPECT_EQ(e.findMadeAfter("x", e.objectsMade() - 1), copy);
}

TEST(MathTest, EulerRoundTripsAndBlendsClamp) {
    // The first angle is written as 335, not -25, because that is the form toEuler gives back.
    for (Vec3 e : {Vec3{-25 + 360, 0, 0}, Vec3{10, 20, 30}, Vec3{0, 90, 0}}) {
        Vec3 back = Quat::fromEuler(e).toEuler();
        EXPECT_NEAR(back.x, e.x, 1e-3);
        EXPECT_NEAR(back.y, e.y, 1e-3);
        EXPECT_NEAR(back.z, e.z, 1e-3);
    }
    // A factor of 1.7 is held to 1 and gives the end colour; unclamped, red would reach 1.32.
    // Below zero, the start value comes back.
    EXPECT_EQ(lerp(Rgba{0.3f, 0.1f, 0.7f, 1}, Rgba{0.9f, 0.2f, 0.4f, 1}, 1.7f),
              (Rgba{0.9f, 0.2f, 0.4f, 1}));
    EXPECT_EQ(lerp(Vec3{1, 2, 3}, Vec3{4, 5, 6}, -1), (Vec3{1, 2, 3}));
}

// A game's own services, and a backend with two interfaces.
namespace outside {
struct Speaker {
    virtual ~Speaker() = default;
    virtual int volume() const = 0;
};
struct Loud : Speaker {
    int volume() const override { return 11; }
};
struct Quiet : Speaker {
    int volume() const override { return 1; }
};
// A second base ahead of Speaker, so Loud's Speaker part is not at its own address.
struct Badge {
    virtual ~Badge() = default;
    int number = 7;
};
struct BadgedLoud : Badge, Loud {};
struct Weather {
    int degrees = 20;
};
}  // namespace outside

TEST(ServicesTest, EachServiceIsFoundUnderTheTypeItWasProvidedAsUntilTakenAway) {
    using namespace outside;
    Services s;
    EXPECT_EQ(s.find<Speaker>(), nullptr);

    BadgedLoud loud;
    Weather weather;
    s.provide<Speaker>(&loud);
    s.provide<Weather>(&weather);
    s.provide<Badge>(&loud);
    ASSERT_NE(s.find<Speaker>(), nullptr);
    EXPECT_EQ(s.find<Speaker>()->volume(), 11);
    EXPECT_EQ(s.find<Badge>()->number, 7);
    EXPECT_EQ(s.find<Weather>(), &weather);
    // Found under the interface only: its own class was never provided.
    EXPECT_EQ(s.find<BadgedLoud>(), nullptr);
    EXPECT_EQ(s.find<Loud>(), nullptr);

    Quiet quiet;
    s.provide<Speaker>(&quiet);
    EXPECT_EQ(s.find<Speaker>()->volume(), 1);
    s.provide<Speaker>(nullptr);
    EXPECT_EQ(s.find<Speaker>(), nullptr);
    EXPECT_EQ(s.find<Weather>(), &weather);
    EXPECT_EQ(s.find<Badge>()->number, 7);
    s.provide<Weather>(nullptr);
    s.provide<Weather>(nullptr);  // taking away what is not there is no fault
    EXPECT_EQ(s.find<Weather>(), nullptr);
}

}  // namespace
}  // namespace tvk

namespace tvk {
namespace {

// The engine polls what is provided and polls, in the order first provided, and stops polling
// a service replaced or taken away: a poll never reaches a backend that has gone.
TEST(ServicesTest, ProvidedServicesThatPollArePolledEachFrameWhileProvided) {
    struct PollCounter : FramePolled {
        std::vector<char>* log;
        char name;
        PollCounter(std::vector<char>* l, char n) : log(l), name(n) {}
        void poll() override { log->push_back(name); }
    };
    struct First : PollCounter {
        using PollCounter::PollCounter;
    };
    struct Second : PollCounter {
        using PollCounter::PollCounter;
    };
    std::vector<char> polls;
    First a(&polls, 'a'), c(&polls, 'c');
    Second b(&polls, 'b');
    Engine e;
    e.services().provide<First>(&a);
    e.services().provide<Second>(&b);
    e.runFrame();
    e.services().provide<First>(&c);  // replaced in its place
    e.runFrame();
    e.services().provide<Second>(nullptr);
    e.runFrame();
    EXPECT_EQ(polls, (std::vector<char>{'a', 'b', 'c', 'b', 'c'}));
}

}  // namespace
}  // namespace tvk
