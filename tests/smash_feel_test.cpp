// The feel of a smash, a pass and a death in the game scene as the window builds it: the
// hit-stop's slowed frames, the shake of the drawn camera, the flash, the dim, the pop-up at
// the ball, the sounds' pitch and the music's duck; and REDUCED MOTION, which keeps only
// what does not move the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/background_music.h"
#include "audio/sounds_manager.h"
#include "game/player_settings.h"
#include "game/smash_feel.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/render/gl_camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "player/player_death_controller.h"
#include "player/player_empower.h"
#include "scene/game_scene.h"
#include "scene/layout.h"
#include "scene/scene_settings.h"
#include "support/harness.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/increase_text.h"
#include "world/circles_spawner.h"
#include "world/ring_score.h"

namespace tvk {
namespace {

using layout::kCameraOffset;
constexpr float kFrame = 1.f / 60;
constexpr float kRunScale = 1.1f;

class SmashFeelTest : public ::testing::Test {
  protected:
    void start(bool feel) {
        // A player who has seen the tutorial: Play starts the run at once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
        SceneSettings settings;
        settings.feel = feel;
        h.load(kGameSceneName, gameSceneBuilder(settings));
        h.step(2);
        TavrikGameManager::instance->StartGame();
        h.step(2);
    }

    GameObject& ball() { return PlayerController::instance->gameObject(); }

    RingScore* freshRing() {
        for (GameObject* o : h.engine().objects()) {
            if (!o || !o->alive() || o->isTemplate()) continue;
            if (auto* r = o->getComponent<RingScore>(); r && !r->destroyed) return r;
        }
        return nullptr;
    }

    // Judges a ring of the strip with the ball `d` from its centre: 0 smashes it, 1 passes
    // through its outer ring.
    void pass(float d) {
        RingScore* ring = freshRing();
        if (!ring) {
            CirclesSpawner::instance->SpawnCircle(ball().position());
            ring = freshRing();
        }
        ASSERT_NE(ring, nullptr);
        ring->gameObject().setPosition(ball().position() + Vec3{d, 0, 0});
        ring->onTriggerEnter(*ball().getComponent<Collider>());
    }

    // How far the camera is drawn from where it is, in world units.
    float shaken() {
        GameObject& camera = Camera::main->gameObject();
        return (camera.drawnPosition() - camera.position()).length();
    }
    // The largest shake over the next `frames` frames.
    float peakShake(int frames) {
        float peak = 0;
        for (int i = 0; i < frames; ++i) {
            h.step();
            peak = std::max(peak, shaken());
        }
        return peak;
    }
    Image* flash() { return SmashFeel::instance->flash.get(); }
    bool flashShown() { return flash()->gameObject().activeInHierarchy() && flash()->color.a > 0; }
    Image* dim() { return SmashFeel::instance->dim.get(); }
    float dimAlpha() { return dim()->gameObject().activeInHierarchy() ? dim()->color.a : 0; }

    testing::Harness h;
};

TEST_F(SmashFeelTest, ASmashStopsTheWorldForAMomentShakesTheDrawnCameraAndFlashes) {
    start(true);
    h.step();
    EXPECT_NEAR(h.engine().time().frameDelta, kFrame * kRunScale, 1e-6);
    pass(0);

    // About 60 ms of real time in which game time nearly stands still, then the run's pace.
    std::vector<float> deltas;
    for (int i = 0; i < 6; ++i) {
        h.step();
        deltas.push_back(h.engine().time().frameDelta);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(deltas[size_t(i)], kFrame * kRunScale * 0.05f, 1e-6) << "frame " << i;
    EXPECT_GT(deltas[3], deltas[0]);
    EXPECT_LT(deltas[3], kFrame * kRunScale);
    EXPECT_NEAR(deltas[4], kFrame * kRunScale, 1e-6);

    // The camera is where the ball puts it; only its picture moves.
    GameObject& camera = Camera::main->gameObject();
    EXPECT_EQ(camera.position(), ball().position() + kCameraOffset);
    EXPECT_GT(shaken(), 0.01f);

    // The flash is the smashed ring's colour and is gone within a fifth of a second.
    EXPECT_TRUE(flashShown());
    EXPECT_FLOAT_EQ(flash()->color.g, 0.85f);
    h.step(12);
    EXPECT_FALSE(flashShown());
    h.step(10);
    EXPECT_FLOAT_EQ(shaken(), 0);
}

TEST_F(SmashFeelTest, TheShakeGrowsWithTheChainAndAPassIsALighterCue) {
    start(true);
    std::vector<float> peaks;
    for (int points = 2; points <= 4; ++points) {
        pass(0);
        peaks.push_back(peakShake(30));
    }
    ASSERT_EQ(PlayerEmpower::instance->value(), 3);
    EXPECT_LT(peaks[0], peaks[1]);
    EXPECT_LT(peaks[1], peaks[2]);

    pass(1);
    EXPECT_EQ(PlayerEmpower::instance->value(), 0);
    h.step();
    EXPECT_NEAR(h.engine().time().frameDelta, kFrame * kRunScale, 1e-6);  // no hit-stop
    EXPECT_TRUE(flashShown());
    EXPECT_LT(flash()->color.a, SmashFeel::instance->flashAlpha);
    float passPeak = peakShake(30);
    EXPECT_GT(passPeak, 0);
    EXPECT_LT(passPeak, peaks[0]);
}

TEST_F(SmashFeelTest, DeathShakesAndDimsIntoTheGameOverScreen) {
    start(true);
    ball().getComponent<PlayerDeathController>()->Die();
    std::vector<float> alphas;
    float peak = 0;
    for (int i = 0; i < 50; ++i) {
        h.step();
        alphas.push_back(dimAlpha());
        peak = std::max(peak, shaken());
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
    EXPECT_GT(alphas[2], 0);
    EXPECT_GT(alphas.back(), 0.6f);
    ASSERT_TRUE(h.stepUntil(
        [] { return GUIManager::instance->gameOverGUI->gameObject().activeInHierarchy(); }, 120));
    h.step();
    // The game-over screen's own backdrop has taken over, and nothing dims it further.
    EXPECT_EQ(dimAlpha(), 0);
    GUIManager::instance->gameOverGUI->Deactivate();
    h.step(5);
    EXPECT_EQ(dimAlpha(), 0);
}

TEST_F(SmashFeelTest, ReducedMotionTurnsOffTheShakeTheFlashAndTheHitStop) {
    start(true);
    player_settings::setReducedMotion(h.prefs(), true);
    pass(0);
    h.step();
    EXPECT_NEAR(h.engine().time().frameDelta, kFrame * kRunScale, 1e-6);
    EXPECT_FALSE(flashShown());
    EXPECT_EQ(peakShake(20), 0);
    pass(1);
    h.step();
    EXPECT_FALSE(flashShown());
    EXPECT_EQ(peakShake(20), 0);

    // The death still dims into the game-over screen, without a shake.
    ball().getComponent<PlayerDeathController>()->Die();
    EXPECT_EQ(peakShake(40), 0);
    EXPECT_GT(dimAlpha(), 0.5f);
}

// What the headless game, its bot and its reports play: no feel object, no slowed frame.
TEST_F(SmashFeelTest, WithoutTheFeelASmashKeepsTheRunsPace) {
    start(false);
    EXPECT_EQ(SmashFeel::instance.get(), nullptr);
    EXPECT_EQ(h.find("SmashFlash"), nullptr);
    pass(0);
    for (int i = 0; i < 5; ++i) {
        h.step();
        EXPECT_NEAR(h.engine().time().frameDelta, kFrame * kRunScale, 1e-6);
        EXPECT_FLOAT_EQ(shaken(), 0);
    }
    // Its sounds last as recorded, so their sources come and go as they always did.
    SoundsManager::instance->PlayRingSmash(4);
    SoundsManager::instance->PlaySwoosh(20);
    for (const char* name : {"RingSmash_AudioSource", "Swoosh_AudioSource"})
        EXPECT_FLOAT_EQ(h.find(name)->getComponent<AudioSource>()->pitch, 1) << name;
}

class Collect final : public UiVisitor {
  public:
    UiRect points, message;
    void visit(const UiElement& e) override {
        if (e.canvas->gameObject().name() != "IncreaseText") return;
        if (e.object->name() == "PointsText") points = e.transform.apply(e.rect);
        if (e.object->name() == "MessageText") message = e.transform.apply(e.rect);
    }
};

// The points and their message show just over the ball, on screen, in every window shape.
TEST_F(SmashFeelTest, ThePopupShowsOverTheBall) {
    start(true);
    for (auto [w, ht] : {std::pair{1280, 720}, std::pair{915, 412}, std::pair{412, 915}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(ht));
        pass(0);
        h.step(6);
        Vec3 at = Camera::main->view(w, ht).worldToScreen(ball().position());
        Collect c;
        std::vector<Canvas*> scratch;
        walkUi(h.engine(), w, ht, scratch, c);
        EXPECT_EQ(IncreaseText::instance->messageText->text.empty(), false);
        EXPECT_LE(c.points.x0, at.x);
        EXPECT_GE(c.points.x1, at.x);
        EXPECT_LT(c.points.y1, at.y);
        EXPECT_LT(at.y - c.points.y1, 0.15f * float(ht));
        EXPECT_LT(c.message.y1, c.points.y0 + 1);  // the message over the points
        for (const UiRect& r : {c.points, c.message}) {
            EXPECT_GE(r.x0, -1);
            EXPECT_LE(r.x1, float(w) + 1);
            EXPECT_GE(r.y0, -1);
        }
        h.step(60);
    }
}

// The chain climbs in pitch, the whoosh rises with the ball's speed, and the music goes down
// under a smash and the death sound and comes back to its own volume.
TEST_F(SmashFeelTest, SoundsFollowPlay) {
    start(true);
    SoundsManager* sounds = SoundsManager::instance.get();
    auto pitchOf = [&](const char* name) {
        GameObject* o = h.find(name);
        return o ? o->getComponent<AudioSource>()->pitch : -1.f;
    };
    float last = 0;
    for (int points = 2; points <= 4; ++points) {
        sounds->PlayRingSmash(points);
        float p = pitchOf("RingSmash_AudioSource");
        EXPECT_GT(p, last) << points;
        last = p;
        h.step(60);
    }
    EXPECT_FLOAT_EQ(pitchOf("RingSmash_AudioSource"), -1);
    last = 0;
    for (float speed : {0.f, 8.f, 14.f, 20.f}) {
        sounds->PlaySwoosh(speed);
        float p = pitchOf("Swoosh_AudioSource");
        EXPECT_GT(p, last) << speed;
        last = p;
        h.step(60);
    }
    sounds->PlaySwoosh(80);
    EXPECT_FLOAT_EQ(pitchOf("Swoosh_AudioSource"), last);  // no higher than a full swing
    h.step(60);

    AudioSource* music = BackgroundMusic::instance->audio.get();
    const float volume = music->volume;
    ASSERT_GT(volume, 0);
    sounds->PlayRingSmash(2);
    h.step(6);
    EXPECT_LT(music->volume, 0.6f * volume);
    h.step(60);
    EXPECT_FLOAT_EQ(music->volume, volume);
    sounds->PlayGameOverSound();
    h.step(12);
    EXPECT_LT(music->volume, 0.4f * volume);
    h.step(240);
    EXPECT_FLOAT_EQ(music->volume, volume);
}

}  // namespace
}  // namespace tvk
