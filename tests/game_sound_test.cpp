// The mixer's real output, recorded through SDL's disk driver while the game scene runs:
// the swoosh of the first catch is heard, and nothing is with the sound switched off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL_mixer.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "audio/background_music.h"
#include "audio/sounds_manager.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_mixer_device.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "scene/sound_table.h"
#include "support/disk_audio.h"
#include "support/harness.h"

namespace tvk {
namespace {

class GameSound : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "game_sound_" + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
        useSynthesizedSounds();
        device_ = SdlMixerDevice::open(h.log());
        ASSERT_NE(device_, nullptr);
        AudioListener::setDevice(device_.get());
        h.engine().setFrameClock(&clock_);
        // Set before the scene starts, so not even its first frame is heard when off.
        SoundsManager::audioEnabled = GetParam();
        AudioListener::setVolume(GetParam() ? 1.f : 0.f);
        // A player who has seen the tutorial: Play starts the run at once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
        h.load(kGameSceneName, buildGameScene);
        h.step();
        // Only the sounds of the run: the music and the fire loop keep quiet here.
        BackgroundMusic::instance->audio->stop();
        SoundsManager::instance->fireloop->stop();
    }
    void TearDown() override {
        h.engine().shutdown();
        AudioListener::setDevice(nullptr);
        device_.reset();
        SoundsManager::audioEnabled = true;
        AudioListener::setVolume(1);
        std::remove(path_.c_str());
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    void runFor(double seconds) { testing::runForRealTime(h, seconds); }
    // Closes the mixer, which flushes the file, and returns the loudest sample.
    int peak() {
        AudioListener::setDevice(nullptr);
        device_.reset();
        int loudest = 0;
        for (int16_t v : testing::readDiskAudio(path_))
            loudest = std::max(loudest, std::abs(int(v)));
        return loudest;
    }

    SteadyFrameClock clock_;
    testing::Harness h;
    std::string path_;
    std::unique_ptr<SdlMixerDevice> device_;
};

// The window makes the sounds on a worker while it opens: they must come out as they do here.
TEST(SoundTableTest, SoundsMadeOnAnotherThreadAreTheSame) {
    SoundTable here = synthesizeSounds();
    SoundTable there = std::async(std::launch::async, synthesizeSounds).get();
    auto same = [](const std::shared_ptr<const AudioClip>& a,
                   const std::shared_ptr<const AudioClip>& b) {
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->name, b->name);
        EXPECT_FALSE(a->samples.empty()) << a->name;
        EXPECT_EQ(a->samples, b->samples) << a->name;
    };
    ASSERT_EQ(here.gameSounds.size(), there.gameSounds.size());
    for (size_t i = 0; i < here.gameSounds.size(); ++i)
        same(here.gameSounds[i], there.gameSounds[i]);
    same(here.fireLoop, there.fireLoop);
    same(here.music, there.music);
    // Installed, they keep the lengths headless runs time their sounds by.
    float musicLength = soundTable().music->length;
    useSounds(std::move(there));
    EXPECT_NEAR(soundTable().music->length, musicLength, 0.01f);
    EXPECT_FALSE(soundTable().music->samples.empty());
}

TEST_P(GameSound, TheFirstCatchSwooshes) {
    bool soundOn = GetParam();
    // The run starts without the menu button's click, so the catch is the only sound.
    TavrikGameManager::instance->StartGame();
    runFor(0.3);
    // A tap landing in a frame without a physics step is not seen: tap until the hook flies.
    for (int tap = 0; tap < 10 && !PlayerController::instance->hooked; ++tap) {
        h.pointer().press();
        runFor(0.15);
        if (!PlayerController::instance->gameStart) h.pointer().release();
    }
    ASSERT_TRUE(PlayerController::instance->hooked);
    runFor(0.6);
    int loudest = peak();
    if (soundOn) {
        EXPECT_GT(loudest, 3000) << "the swoosh is heard";
    } else {
        EXPECT_EQ(loudest, 0) << "switched off, nothing is heard";
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, GameSound, ::testing::Bool());

}  // namespace
}  // namespace tvk
