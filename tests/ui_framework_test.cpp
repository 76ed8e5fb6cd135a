/*
 * Steps small scenes frame by frame to pin down when GUI canvases, elements and effects start,
 * stop and reset. Showing a canvas switches on its buttons and spawns its elements; each element
 * waits out its own delay and then works through its spawn effects, each with a delay of its own.
 * Probe stands in for a real effect and records frame numbers, which the tests compare with the
 * frame of the request. Delays turn into frames at 60 per second. Most scenes are built with the
 * screen inactive, so that the test decides the frame in which it is shown. The later tests cover
 * Enlarge, FadeText and LikeUsButton.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"
#include "support/harness.h"
#include "ui/enlarge.h"
#include "ui/fade_text.h"
#include "ui/gui_canvas.h"
#include "ui/gui_effect.h"
#include "ui/gui_element.h"
#include "ui/like_us_button.h"

namespace tvk {
namespace {

// Records the frames in which its body began and ended.
class Probe : public Behaviour<Probe, GUIEffect> {
  public:
    // Frames between an entry in `began` and its partner in `ended`; at 0 both would fall in the
    // same frame.
    int bodyFrames = 1;
    // One entry per run, so the sizes count the runs. A run stopped during its wait leaves no
    // entry in `ended`.
    std::vector<uint64_t> began, ended;
    int resets = 0;

    Routine effect() override {
        began.push_back(engine().time().frameCount);
        for (int i = 0; i < bodyFrames; ++i)
            co_await waitFrame();
        ended.push_back(engine().time().frameCount);
    }
    // Only counts and keeps the recorded frames, so a test can add up runs over several showings.
    void reset() override { ++resets; }
};

class UiFrameworkTest : public ::testing::Test {
  protected:
    // A screen root with a canvas, inactive until the test shows it.
    GUICanvas* screen(Engine& e, bool active = false) {
        GameObject* root = e.createObject("Screen");
        // Set before the canvas is added, so an inactive screen does not count as shown while the
        // scene is being built.
        root->setActive(active);
        return root->addComponent<GUICanvas>();
    }
    // An element with a renderer, a button and a probe as its only spawn effect.
    GUIElement* element(Engine& e, const char* name, GameObject* parent, float alpha = 1) {
        GameObject* o = e.createObject(name, parent);
        o->addComponent<RectTransform>();
        o->addComponent<CanvasRenderer>()->SetAlpha(alpha);
        // Starts switched off, so that finding it on later proves that the canvas did it.
        o->addComponent<Button>()->interactable = false;
        auto* el = o->addComponent<GUIElement>();
        el->spawnEffects.push_back(o->addComponent<Probe>());
        return el;
    }
    template <class T>
    T& get(const char* object) {
        // Both the object and the component must exist, as neither pointer is checked. Where an
        // element carries two components of the wanted type, the tests go through its effect lists
        // instead.
        return *h.find(object)->getComponent<T>();
    }
    uint64_t frame() { return h.engine().time().frameCount; }

    // googletest builds a new fixture for each test, so no scene, clock or preference carries over
    // from one to the next.
    testing::Harness h;
};

TEST_F(UiFrameworkTest, ShowingAScreenSwitchesItsButtonsOnAtOnceAndSpawnsTheElements) {
    h.load("s", [&](Engine& e) {
        GameObject* root = &screen(e)->gameObject();
        element(e, "First", root);
        element(e, "Delayed", root)->secondsToWaitToStart = 0.5f;
        GameObject* off = &element(e, "Off", root)->gameObject();
        off->setActive(false);
    });
    GameObject& root = *h.find("Screen");
    root.setActive(true);
    // No frame has been stepped yet: setActive itself switches the buttons on, even for an element
    // that still has half a second to wait.
    EXPECT_TRUE(get<Button>("First").interactable);
    EXPECT_TRUE(get<Button>("Delayed").interactable);
    EXPECT_FALSE(get<Button>("Off").interactable);
    uint64_t shown = frame();

    h.step(60);
    Probe& first = get<Probe>("First");
    ASSERT_EQ(first.began.size(), 1u);
    // One frame for the element's delay of 0, one for the effect's own.
    EXPECT_EQ(first.began[0], shown + 2);
    EXPECT_TRUE(first.rect());  // Initialize ran before the start routine
    Probe& delayed = get<Probe>("Delayed");
    ASSERT_EQ(delayed.began.size(), 1u);
    // The delay of 0.5 s is 30 frames at 60 per second, plus one for the effect's own delay of 0.
    EXPECT_NEAR(double(delayed.began[0] - shown), 31, 1);

    // Left out for good: the elements were gathered when the canvas was created.
    h.find("Off")->setActive(true);
    // Hiding and showing again is a second activation, so First has to run once more while Off
    // still does not.
    root.setActive(false);
    root.setActive(true);
    h.step(5);
    EXPECT_TRUE(get<Probe>("Off").began.empty());
    EXPECT_TRUE(get<Button>("Off").interactable);  // buttons are looked up each time
    EXPECT_EQ(first.began.size(), 2u);
}

TEST_F(UiFrameworkTest, SpawnEffectsRunOneAfterAnother) {
    h.load("s", [&](Engine& e) {
        GUIElement* el = element(e, "Element", &screen(e)->gameObject());
        auto* second = el->gameObject().addComponent<Probe>();
        second->secondsToWaitToStart = 0.1f;
        el->spawnEffects.push_back(second);
        // The cast holds because element() puts a Probe first in the list. The longer body makes
        // an overlap with the second effect visible.
        static_cast<Probe*>(el->spawnEffects[0].get())->bodyFrames = 4;
    });
    h.find("Screen")->setActive(true);
    h.step(30);
    auto* el = h.find("Element")->getComponent<GUIElement>();
    auto& first = static_cast<Probe&>(*el->spawnEffects[0]);
    auto& second = static_cast<Probe&>(*el->spawnEffects[1]);
    ASSERT_EQ(first.ended.size(), 1u);
    ASSERT_EQ(second.began.size(), 1u);
    EXPECT_EQ(first.ended[0] - first.began[0], 4u);
    // The second's own delay runs only once the first has ended.
    EXPECT_NEAR(double(second.began[0] - first.ended[0]), 6, 1);
}

TEST_F(UiFrameworkTest, TwoEnlargesOnOneElementStartOneFrameApart) {
    h.load("s", [&](Engine& e) {
        GameObject* o = e.createObject("Element", &screen(e)->gameObject());
        // Built by hand, since element() would put a Probe ahead of the two Enlarges and delay
        // them both.
        o->addComponent<CanvasRenderer>();
        auto* el = o->addComponent<GUIElement>();
        for (int i = 0; i < 2; ++i) {
            auto* fx = o->addComponent<Enlarge>();
            fx->enlargmentVelocity = 1;
            el->spawnEffects.push_back(fx);
        }
    });
    h.find("Screen")->setActive(true);
    auto* el = h.find("Element")->getComponent<GUIElement>();
    GUIEffect& a = *el->spawnEffects[0];
    GUIEffect& b = *el->spawnEffects[1];
    h.step();
    EXPECT_TRUE(a.isExecuting());
    // An Enlarge lets the list move on after one frame, whereas a Probe holds it until its body
    // has ended.
    EXPECT_FALSE(b.isExecuting());
    h.step();
    EXPECT_TRUE(b.isExecuting());
}

TEST_F(UiFrameworkTest, AtTimeScaleZeroDelaysStandStillButButtonsWork) {
    h.load("s", [&](Engine& e) {
        GameObject* root = &screen(e)->gameObject();
        element(e, "Delayed", root)->secondsToWaitToStart = 0.2f;
        GameObject* o = e.createObject("Popped", root);
        // The resting size has to be set before Enlarge is added, because a pop-in zeroes the
        // scale once it is switched on.
        o->setLocalScale({1, 1, 1});
        o->addComponent<CanvasRenderer>();
        auto* fx = o->addComponent<Enlarge>();
        fx->enlargmentVelocity = 5;
        o->addComponent<GUIElement>()->spawnEffects.push_back(fx);
    });
    h.engine().setTimeScale(0);
    h.find("Screen")->setActive(true);
    EXPECT_TRUE(get<Button>("Delayed").interactable);
    h.step(120);
    // Delays count game time, so 120 frames at scale 0 do not use up any of the 0.2 s.
    EXPECT_TRUE(get<Probe>("Delayed").began.empty());
    EXPECT_EQ(h.find("Popped")->localScale(), (Vec3{0, 0, 0}));

    h.engine().setTimeScale(1);
    h.step(60);
    EXPECT_EQ(get<Probe>("Delayed").began.size(), 1u);
    // z ends at 0 although it was set to 1: the animation returns only x and y to the resting
    // size.
    EXPECT_EQ(h.find("Popped")->localScale(), (Vec3{1, 1, 0}));
}

TEST_F(UiFrameworkTest, DeactivateCanvasHidesAtOnceAndSwitchesOffAfterTheWait) {
    h.load("s", [&](Engine& e) {
        GUICanvas* canvas = screen(e, true);
        canvas->secondsToWaitBeforeDeactivating = 0.5f;
        GameObject* root = &canvas->gameObject();
        GUIElement* plain = element(e, "Plain", root, 0.8f);
        auto* pulse = plain->gameObject().addComponent<Enlarge>(true);
        pulse->enlargmentVelocity = 1;
        pulse->maxDilatationOffset = 0.1f;
        // Replaces the list, so the Probe stays on the object but is no longer a spawn effect.
        // With no disappear effect either, Plain has to be hidden by the canvas itself.
        plain->spawnEffects = {pulse};
        GUIElement* faded = element(e, "Faded", root);
        faded->disappearEffects.push_back(faded->gameObject().addComponent<Probe>());
    });
    h.step(10);
    GUICanvas& canvas = get<GUICanvas>("Screen");
    Enlarge& pulse = get<Enlarge>("Plain");
    ASSERT_TRUE(pulse.isExecuting());

    canvas.deactivateCanvas();
    EXPECT_FLOAT_EQ(get<CanvasRenderer>("Plain").GetAlpha(), 0);
    EXPECT_FLOAT_EQ(get<CanvasRenderer>("Faded").GetAlpha(), 1);  // its own effect hides it
    EXPECT_FALSE(get<Button>("Plain").interactable);
    EXPECT_FALSE(pulse.isExecuting());
    auto* faded = h.find("Faded")->getComponent<GUIElement>();
    auto& out = static_cast<Probe&>(*faded->disappearEffects[0]);
    EXPECT_FALSE(out.rect());  // started without Initialize

    // Read before any further step, so it is still the frame in which deactivateCanvas was called.
    uint64_t asked = frame();
    ASSERT_TRUE(h.stepUntil([&] { return !canvas.gameObject().activeSelf(); }, 100));
    // The wait of 0.5 s is 30 frames. The screen stays active until then, which gives the
    // disappear effect time to run.
    EXPECT_NEAR(double(frame() - asked), 30, 1);
    EXPECT_EQ(out.began.size(), 1u);
}

TEST_F(UiFrameworkTest, ActivatingDuringTheWaitRespawnsYetTheCanvasStillGoes) {
    h.load("s", [&](Engine& e) {
        GUICanvas* canvas = screen(e, true);
        canvas->secondsToWaitBeforeDeactivating = 0.5f;
        // An opacity other than 1 shows that the element's own value is restored and not simply
        // full opacity.
        element(e, "Element", &canvas->gameObject(), 0.8f);
    });
    h.step(5);
    GUICanvas& canvas = get<GUICanvas>("Screen");
    Probe& probe = get<Probe>("Element");
    ASSERT_EQ(probe.began.size(), 1u);

    canvas.deactivateCanvas();
    h.step(10);
    canvas.activateCanvas();
    // A hidden element gets its opacity back when it appears again.
    EXPECT_FLOAT_EQ(get<CanvasRenderer>("Element").GetAlpha(), 0.8f);
    EXPECT_TRUE(get<Button>("Element").interactable);
    h.step(5);
    EXPECT_EQ(probe.began.size(), 2u);
    // With the 10 and 5 frames before, 45 have passed since the request, more than its 30.
    // Activating again did not cancel the pending switch-off.
    h.step(30);
    EXPECT_FALSE(canvas.gameObject().activeSelf());
}

TEST_F(UiFrameworkTest, ActivateCanvasOnAnInactiveCanvasSpawnsTwiceInOneFrame) {
    h.load("s", [&](Engine& e) { element(e, "Element", &screen(e)->gameObject()); });
    auto* root = h.find("Screen");
    // Switching the object on already spawns the elements, and activateCanvas spawns them as well.
    // Both runs wait out the same delays, so they begin in the same frame.
    root->getComponent<GUICanvas>()->activateCanvas();
    h.step(5);
    Probe& probe = get<Probe>("Element");
    ASSERT_EQ(probe.began.size(), 2u);
    EXPECT_EQ(probe.began[0], probe.began[1]);
}

TEST_F(UiFrameworkTest, SwitchingAScreenOffDirectlySkipsTheDisappearance) {
    h.load("s", [&](Engine& e) {
        GUIElement* el = element(e, "Element", &screen(e, true)->gameObject());
        el->disappearEffects.push_back(el->gameObject().addComponent<Probe>());
        auto* pulse = el->gameObject().addComponent<Enlarge>(true);
        el->spawnEffects.push_back(pulse);
    });
    h.step(5);
    auto* el = h.find("Element")->getComponent<GUIElement>();
    auto& spawned = static_cast<Probe&>(*el->spawnEffects[0]);
    auto& vanish = static_cast<Probe&>(*el->disappearEffects[0]);
    ASSERT_TRUE(get<Enlarge>("Element").isExecuting());

    h.find("Screen")->setActive(false);
    EXPECT_FALSE(get<Enlarge>("Element").isExecuting());
    // Opacity is untouched here, whereas deactivateCanvas sets it to 0 for an element without
    // disappear effects.
    EXPECT_FLOAT_EQ(get<CanvasRenderer>("Element").GetAlpha(), 1);
    EXPECT_TRUE(vanish.began.empty());
    // Every listed effect is reset once, spawn list first.
    EXPECT_EQ(spawned.resets, 1);
    EXPECT_EQ(vanish.resets, 1);
}

// ---------------------------------------------------------------- Enlarge, once and in a loop

TEST_F(UiFrameworkTest, EnlargeGrowsPastTheRestingSizeAndEndsExactlyOnIt) {
    struct Case {
        Vec3 resting;
        float offset, velocity;
    };
    const float dt = 1.f / 60;
    for (Case c : std::vector<Case>{{{1, 1, 1}, 0.2f, 2},
                                    {{1, 1, 0}, 0, 3},
                                    {{2, 1, 0.5f}, 0.5f, 4},
                                    {{0.7f, 0.7f, 0}, 0.13f, 1.7f}}) {
        SCOPED_TRACE(::testing::Message() << c.resting.x << " " << c.offset << " " << c.velocity);
        // Each case gets a harness of its own, so no object or clock is left over from the case
        // before.
        testing::Harness run;
        Enlarge* fx = nullptr;
        run.load("s", [&](Engine& e) {
            GameObject* o = e.createObject("Element");
            o->setLocalScale(c.resting);
            fx = o->addComponent<Enlarge>();
            fx->enlargmentVelocity = c.velocity;
            fx->maxDilatationOffset = c.offset;
        });
        GameObject& o = fx->gameObject();
        EXPECT_EQ(o.localScale(), (Vec3{0, 0, 0}));  // hidden once enabled
        fx->startRoutine(fx->startEffect());
        EXPECT_TRUE(fx->isExecuting());

        // The offset is added to x and y alike, not scaled: resting at (2, 1) with 0.5 peaks at
        // (2.5, 1.5).
        const Vec3 peak{c.resting.x + c.offset, c.resting.y + c.offset, 0};
        const Vec3 rest{c.resting.x, c.resting.y, 0};
        int frames = 0, peakFrame = -1;
        // The limit ends the loop if an animation never finishes.
        while (fx->isExecuting() && frames < 1000) {
            run.step();
            ++frames;
            EXPECT_EQ(o.localScale().z, 0);
            // Compared exactly: the growth has to land on the peak and not jump over it.
            if (peakFrame < 0 && o.localScale() == peak) peakFrame = frames;
        }
        EXPECT_TRUE(fx->isFinished());
        EXPECT_EQ(o.localScale(), rest);
        ASSERT_GT(peakFrame, 0);

        // The scale moves in a straight line at `velocity` per second. In the first case
        // hypot(1.2, 1.2) = 1.70 at 2 / 60 per frame takes about 51 frames, and settling over 0.28
        // takes about 9.
        float grow = std::hypot(peak.x, peak.y) / (c.velocity * dt);
        float settle = c.offset * std::sqrt(2.f) / (c.velocity * dt);
        EXPECT_NEAR(peakFrame, std::ceil(grow), 1);
        // With no offset the growing phase already ends at rest, and the next frame finishes.
        EXPECT_NEAR(frames - peakFrame, c.offset == 0 ? 1 : std::ceil(settle), 1);

        // Further frames show that a finished effect no longer touches the scale.
        run.step(5);
        EXPECT_EQ(o.localScale(), rest);
    }
}

TEST_F(UiFrameworkTest, ALoopingEnlargeAfterAPopInSwellsAndShrinksWithoutEnd) {
    h.load("s", [&](Engine& e) {
        GameObject* o = e.createObject("Element", &screen(e)->gameObject());
        o->setLocalScale({1, 1, 1});
        o->addComponent<CanvasRenderer>();
        // Ahead of the pop-in, which zeroes the scale when it is switched on.
        auto* pulse = o->addComponent<Enlarge>(true);
        pulse->enlargmentVelocity = 2;
        pulse->maxDilatationOffset = 0.2f;
        auto* pop = o->addComponent<Enlarge>();
        pop->enlargmentVelocity = 10;
        pop->maxDilatationOffset = 0.1f;
        // Both animate at once unless something holds the pulse back until the pop is done.
        auto* hold = o->addComponent<Probe>();
        // The pop needs about 11 frames: 1.56 up and 0.14 back at 10 / 60 per frame. Thirty leave
        // a clear margin before the pulse starts.
        hold->bodyFrames = 30;
        o->addComponent<GUIElement>()->spawnEffects = {pop, hold, pulse};
    });
    h.find("Screen")->setActive(true);
    GameObject& o = *h.find("Element");
    auto* el = o.getComponent<GUIElement>();
    auto& pop = static_cast<Enlarge&>(*el->spawnEffects[0]);
    auto& pulse = static_cast<Enlarge&>(*el->spawnEffects[2]);
    ASSERT_TRUE(h.stepUntil([&] { return pulse.isExecuting(); }, 100));
    EXPECT_TRUE(pop.isFinished());
    EXPECT_EQ(o.localScale(), (Vec3{1, 1, 0}));

    int peaks = 0, rests = 0;
    float low = 10, high = 0;
    for (int i = 0; i < 600; ++i) {
        h.step();
        Vec3 s = o.localScale();
        low = std::min(low, s.x);
        high = std::max(high, s.x);
        // Adds 1 for each frame that lands exactly on the peak. Two half-cycles of 8.5 frames make
        // 17, and 600 / 17 is about 35.
        peaks += s == Vec3{1.2f, 1.2f, 0};
        rests += s == Vec3{1, 1, 0};
    }
    EXPECT_FLOAT_EQ(low, 1);
    EXPECT_FLOAT_EQ(high, 1.2f);
    // Each half-cycle takes 0.2 * sqrt(2) / 2 s, about 8.5 frames.
    EXPECT_NEAR(peaks, 35, 2);
    EXPECT_NEAR(rests, 35, 2);
    EXPECT_TRUE(pulse.isExecuting());
    EXPECT_FALSE(pulse.isFinished());

    get<GUICanvas>("Screen").disableAllSpawnEffects();
    // Read after the call, so the check is that nothing moves from then on, not that the scale is
    // back at rest.
    Vec3 frozen = o.localScale();
    h.step(20);
    EXPECT_EQ(o.localScale(), frozen);
}

TEST_F(UiFrameworkTest, ALoopAddedToAShownElementPulsesFromItsScaleWithoutHidingIt) {
    h.load("s", [](Engine& e) { e.createObject("Element")->setLocalScale({2, 2, 0}); });
    GameObject& o = *h.find("Element");
    auto* pulse = o.addComponent<Enlarge>(true);
    pulse->enlargmentVelocity = 3;
    pulse->maxDilatationOffset = 0.5f;
    EXPECT_EQ(o.localScale(), (Vec3{2, 2, 0}));
    pulse->startRoutine(pulse->startEffect());
    EXPECT_EQ(o.localScale(), (Vec3{2, 2, 0}));
    float high = 0;
    // The way to the peak is 0.5 * sqrt(2) at 3 / 60 per frame, about 14 frames, so 60 cover two
    // full swings.
    for (int i = 0; i < 60; ++i) {
        h.step();
        high = std::max(high, o.localScale().x);
        EXPECT_GE(o.localScale().x, 2);
    }
    EXPECT_FLOAT_EQ(high, 2.5f);
    EXPECT_TRUE(pulse->isExecuting());
}

// ---------------------------------------------------------------- FadeText and LikeUsButton

TEST_F(UiFrameworkTest, FadeTextFadesOutAndInOverItsTimeInWhite) {
    h.load("s", [](Engine& e) {
        GameObject* o = e.createObject("Hint");
        // A colour other than white, so that the checks for 1 below prove that FadeText sets it.
        o->addComponent<TextLabel>()->color = {0.2f, 0.4f, 0.6f, 1};
        o->addComponent<FadeText>();
    });
    TextLabel& label = get<TextLabel>("Hint");
    h.step(3);
    get<FadeText>("Hint").effectTime = 10;  // read once, when the fading began

    std::vector<int> clear, opaque;
    // Starts at 4 because three frames have already run. Up to 250 there is room for clear at
    // about 60 and 180, and for opaque at about 120 and 240.
    for (int f = 4; f <= 250; ++f) {
        h.step();
        EXPECT_EQ(label.color.r, 1);
        EXPECT_EQ(label.color.g, 1);
        EXPECT_EQ(label.color.b, 1);
        if (label.color.a == 0) clear.push_back(f);
        if (label.color.a == 1) opaque.push_back(f);
    }
    // Transparent after about 1 s, opaque again 1 s later, and so on.
    ASSERT_EQ(clear.size(), 2u);
    ASSERT_GE(opaque.size(), 2u);
    EXPECT_NEAR(clear[0], 60, 2);
    EXPECT_NEAR(opaque[0] - clear[0], 60, 2);
    EXPECT_NEAR(clear[1] - opaque[0], 60, 2);

    // The step taken before the clock stopped still lands; then nothing moves.
    h.engine().setTimeScale(0);
    h.step();
    float still = label.color.a;
    h.step(30);
    EXPECT_EQ(label.color.a, still);
}

TEST_F(UiFrameworkTest, LikeUsButtonBreathesBetweenItsScaleAndATenthLess) {
    h.load("s", [](Engine& e) {
        GameObject* button = e.createObject("Like");
        auto* like = button->addComponent<LikeUsButton>();
        like->descriptionText = e.createObject("Caption", button)->addComponent<TextLabel>();
        like->animationVelocity = 1;
    });
    GameObject& caption = *h.find("Caption");
    // The counts below compare exactly, so the caption has to land on this value and not merely
    // near it.
    const Vec3 small{1.f - 0.1f, 1.f - 0.1f, 1.f - 0.1f};
    int lows = 0, highs = 0;
    float low = 10;
    for (int i = 0; i < 240; ++i) {
        h.step();
        Vec3 s = caption.localScale();
        EXPECT_TRUE(s.x == s.y && s.y == s.z);
        low = std::min(low, s.x);
        lows += s == small;
        highs += s == Vec3{1, 1, 1};
    }
    EXPECT_EQ(low, small.x);
    // Shrinking takes 0.1 * sqrt(3) s, about 10.4 frames; a cycle about 22.
    EXPECT_NEAR(lows, 11, 2);
    // The 240 frames hold about 11 cycles, so 20 means that the caption spends nearly two frames
    // of each at full size.
    EXPECT_GE(highs, 20);
}

TEST_F(UiFrameworkTest, LikeUsButtonLeavesOnceThePageIsLiked) {
    auto build = [](Engine& e) {
        GameObject* button = e.createObject("Like");
        button->addComponent<LikeUsButton>()->descriptionText =
            e.createObject("Caption", button)->addComponent<TextLabel>();
    };
    h.load("s", build);
    h.step(5);
    GameObject* like = h.find("Like");
    EXPECT_TRUE(like->activeSelf());
    // Set while the button is showing, so it has to notice the change during its next frame.
    h.prefs().setInt("FACEBOOKLIKED", 3);  // any non-zero value counts
    h.step();
    EXPECT_FALSE(like->activeSelf());

    // Already liked when the screen opens: gone on its first frame.
    h.load("s", build);
    // The preference set above outlives the second load, as both scenes run in the same harness.
    h.step();
    // Looked up again, because `like` points to the object of the first load.
    EXPECT_FALSE(h.find("Like")->activeSelf());
}

}  // namespace
}  // namespace tvk
