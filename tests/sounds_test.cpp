/*
 * Checks sound effects and background music through the real engine, run frame by frame without a
 * window. Each test calls load() first, which builds one scene holding both, then triggers sounds
 * and steps the engine until clips should have ended. Results are read at three places: the trace
 * events, the recording device and the objects in the scene. The sound switch, the listener and
 * the music instance are static, so they outlast a scene reload. The fixture resets the first two
 * for each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/background_music.h"
#include "audio/sounds_manager.h"
#include "platform/audio/audio.h"
#include "support/harness.h"

namespace tvk {
namespace {

// Keeps the clip name of every "sound" trace event: one per started source.
class SoundTrace : public Trace {
  public:
    void emit(std::string_view ev, nlohmann::json fields) override {
        // An event without a "clip" field is kept as an empty string, so it still shows up when
        // the whole list is compared.
        if (ev == "sound") played.push_back(fields.value("clip", std::string()));
    }
    int count(const std::string& clip) const {
        int n = 0;
        for (auto& p : played)
            n += p == clip ? 1 : 0;
        return n;
    }
    std::vector<std::string> played;
};

std::shared_ptr<const AudioClip> clip(std::string name, float length) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = length;
    return c;
}

// Hears what reaches the device: the master volume and the starts.
class RecordingDevice : public AudioDevice {
  public:
    void start(AudioSource&) override { ++starts; }
    void pause(AudioSource&) override {}
    void resume(AudioSource&) override {}
    void stop(AudioSource&) override {}
    void setMasterVolume(float v) override { volume = v; }
    int starts = 0;
    float volume = 1;
};

class SoundsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // These are process-wide, so they are set anew here in case an earlier test stopped
        // halfway with the sound off.
        SoundsManager::audioEnabled = true;
        AudioListener::setVolume(1);
        AudioListener::setDevice(&device);
        h.engine().setTrace(&trace);
    }
    void TearDown() override {
        // The engine and the listener hold plain pointers to trace and device. Both members are
        // destroyed before h, so the engine is shut down and the device detached while they still
        // exist.
        h.engine().shutdown();
        AudioListener::setDevice(nullptr);
    }

    // The sounds manager with its template source away from the origin, and the music.
    void load() {
        // The engine runs this builder again on each reloadScene(), so sounds then refers to the
        // new manager and musicLoads counts the builds.
        h.load("Game", [this](Engine& e) {
            GameObject* root = e.createObject("Sounds");
            root->setPosition({10, 0, 0});
            sounds = root->addComponent<SoundsManager>();
            GameObject* base = e.createObject("BaseSource", root);
            // The root is at (10, 0, 0), so the template's world position is (10, 2, 0). A copy
            // that took over only the local offset would show x = 0.
            base->setLocalPosition({0, 2, 0});
            sounds->baseSource = base->addComponent<AudioSource>();
            const char* names[] = {"Menu", "GameOver", "Ring", "Level", "Smash", "Swoosh"};
            for (int i = 0; i < 6; ++i)
                sounds->gameSounds.push_back(clip(names[i], 0.1f * float(i + 1)));
            sounds->fireloop = e.createObject("Fire")->addComponent<AudioSource>();
            sounds->fireloop->clip = clip("FireLoop", 1);
            sounds->fireloop->loop = true;
            sounds->fireloop->playOnAwake = true;

            GameObject* musicObject = e.createObject("Music");
            auto* music = musicObject->addComponent<BackgroundMusic>();
            music->audio = musicObject->addComponent<AudioSource>();
            music->audio->clip = clip("Theme", 600);
            music->audio->loop = true;
            ++musicLoads;
        });
        h.step();
    }
    // The copies made for playing sounds are children of the manager's object, next to the
    // template, which is told apart by its name.
    std::vector<GameObject*> temporaries() {
        std::vector<GameObject*> out;
        for (GameObject* child : sounds->gameObject().children())
            if (child->name() != "BaseSource") out.push_back(child);
        return out;
    }

    testing::Harness h;
    SoundTrace trace;
    RecordingDevice device;
    Ref<SoundsManager> sounds;
    int musicLoads = 0;
};

TEST_F(SoundsTest, EachSoundPlaysOnItsOwnCopyUntilItEnds) {
    load();
    sounds->PlayMenuButtonSound();  // 0.1 s
    sounds->PlayLevelPass();        // 0.4 s
    std::vector<GameObject*> made = temporaries();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->name(), "Menu_AudioSource");
    EXPECT_EQ(made[1]->name(), "Level_AudioSource");
    for (GameObject* o : made) {
        EXPECT_TRUE(o->getComponent<AudioSource>()->isPlaying());
        Vec3 p = o->position();
        EXPECT_FLOAT_EQ(p.x, 10);  // the template's world position
        EXPECT_FLOAT_EQ(p.y, 2);
    }
    EXPECT_EQ(trace.count("Menu"), 1);
    EXPECT_EQ(trace.count("Level"), 1);
    EXPECT_FALSE(sounds->baseSource->isPlaying());

    // 8 frames of 1/60 s are 0.13 s, past Menu's 0.1 s but short of Level's 0.4 s. The 20 frames
    // further down bring the total to 0.47 s, past both.
    h.step(8);
    ASSERT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(temporaries()[0]->name(), "Level_AudioSource");
    h.step(20);
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(SoundsTest, TheTableMapsEachOperationToItsClip) {
    load();
    trace.played.clear();  // the fire loop and the music
    sounds->PlayMenuButtonSound();
    sounds->PlayGameOverSound();
    sounds->PlayCollectRing();
    sounds->PlayLevelPass();
    sounds->PlayRingSmash();
    sounds->PlaySwoosh();
    sounds->Play(clip("Other", 0.1f));
    EXPECT_EQ(trace.played, (std::vector<std::string>{"Menu", "GameOver", "Ring", "Level", "Smash",
                                                      "Swoosh", "Other"}));
}

TEST_F(SoundsTest, ASourceThatCannotPlayIsRemovedInTheSameFrame) {
    load();
    sounds->Play(nullptr);
    EXPECT_TRUE(temporaries().empty());
    // Only Menu and GameOver stay in the table, so the Swoosh entry at index 5 is gone.
    sounds->gameSounds.resize(2);  // a short table skips the missing sounds
    sounds->PlaySwoosh();
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(SoundsTest, SwitchedOffSoundsStillPlayAndEndButAreSilent) {
    load();
    SoundsManager::audioEnabled = false;
    // The manager passes the switch on to the master volume during a frame, so the device hears of
    // it only after a step.
    h.step();
    EXPECT_EQ(device.volume, 0.f);
    // The fire loop and the music have already started on this device, so only the difference
    // counts.
    int starts = device.starts;
    sounds->PlayRingSmash();
    EXPECT_EQ(device.starts, starts + 1);
    EXPECT_EQ(trace.count("Smash"), 1);
    EXPECT_EQ(temporaries().size(), 1u);
    // 40 frames are 0.67 s, longer than Smash's 0.5 s. Being silent must not keep a copy alive.
    h.step(40);
    EXPECT_TRUE(temporaries().empty());

    // Another writer of the master volume holds for one frame at most.
    AudioListener::setVolume(1);
    h.step();
    EXPECT_EQ(AudioListener::volume(), 0.f);

    // The switch outlives the scene.
    h.engine().reloadScene();
    h.step();
    EXPECT_FALSE(SoundsManager::audioEnabled);
    EXPECT_EQ(device.volume, 0.f);
    SoundsManager::audioEnabled = true;
    h.step();
    EXPECT_EQ(device.volume, 1.f);
}

TEST_F(SoundsTest, TheFireLoopIsPausedNotStopped) {
    load();
    ASSERT_TRUE(sounds->fireloop->isPlaying());
    sounds->StopFireLoop();
    EXPECT_TRUE(sounds->fireloop->isPaused());
}

TEST_F(SoundsTest, AReloadWhileASoundPlaysTakesItsCopyAway) {
    load();
    sounds->PlaySwoosh();
    h.step(3);
    ASSERT_EQ(temporaries().size(), 1u);
    h.engine().reloadScene();
    // 60 frames are a full second, longer than Swoosh's 0.6 s, so any cleanup still waiting for
    // the clip's end would have come due by now.
    h.step(60);
    EXPECT_EQ(h.find("Swoosh_AudioSource"), nullptr);
    // This looks under the manager of the reloaded scene, while the find above searches by name in
    // the engine.
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(h.engine().scheduler().activeCount(), 0u);
}

TEST_F(SoundsTest, MusicStartsOnceAndPlaysOnThroughReloads) {
    load();
    // The address is kept to show after the reloads that the very same object survived, not an
    // equal one.
    BackgroundMusic* music = BackgroundMusic::instance.get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->audio->isPlaying());
    h.step(30);
    float playedFor = music->audio->time();

    for (int i = 0; i < 3; ++i) {
        h.engine().reloadScene();
        h.step();
    }
    // One load and three reloads ran the builder four times, so four Music objects were made.
    // Finding a single one afterwards shows that the extra ones were removed.
    EXPECT_EQ(musicLoads, 4);
    EXPECT_EQ(BackgroundMusic::instance.get(), music);
    EXPECT_EQ(h.engine().findAll("Music").size(), 1u);
    EXPECT_EQ(trace.count("Theme"), 1);  // the later copies never played
    // The theme lasts 600 s, so it cannot wrap round in these few frames. A larger time means it
    // was never restarted.
    EXPECT_GT(music->audio->time(), playedFor);
}

}  // namespace
}  // namespace tvk
