#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assets/sound_synth.h"
#include "audio/sounds_manager.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_mixer_device.h"
#include "platform/engine/frame_clock.h"
#include "support/disk_audio.h"
#include "support/harness.h"

namespace tvk {
namespace {

struct ClipCase {
    std::string_view name;
    bool loops;
};
const ClipCase kClips[] = {{"MenuButton", false}, {"GameOver", false},  {"CollectRing", false},
                           {"LevelPass", false},  {"RingSmash", false}, {"Swoosh", false},
                           {"FireLoop", true},    {"Music", true}};

float peakOf(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    return peak;
}

TEST(SynthesizedClips, AreCleanAtAComfortableLevel) {
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(std::string(c.name));
        auto clip = synthesizeClip(c.name);
        ASSERT_NE(clip, nullptr);
        const std::vector<float>& s = clip->samples;
        ASSERT_GT(s.size(), 1000u);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_NEAR(clip->length, double(s.size()) / 44100, 0.5 / 44100);

        size_t nonFinite = 0;
        for (float v : s)
            nonFinite += std::isfinite(v) ? 0 : 1;
        ASSERT_EQ(nonFinite, 0u);
        float peak = peakOf(s);
        EXPECT_GE(peak, 0.3f);
        EXPECT_LE(peak, 0.9f);

        if (c.loops) {
            // Across the loop point the wave steps no further than it does anywhere else.
            double stepSquares = 0;
            for (size_t i = 1; i < s.size(); ++i)
                stepSquares += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
            double typicalStep = std::sqrt(stepSquares / double(s.size() - 1));
            EXPECT_LE(std::abs(s.front() - s.back()), 3 * typicalStep);
        } else {
            // Starts from silence, and the release is over before the end.
            EXPECT_LT(std::abs(s.front()), 1e-3f);
            EXPECT_LT(std::abs(s.back()), 1e-3f);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_LT(std::abs(s[i]), 0.05f) << "sample " << i;
            float tail = 0;
            for (size_t i = s.size() - 88; i < s.size(); ++i)  // the last 2 ms
                tail = std::max(tail, std::abs(s[i]));
            EXPECT_LT(tail, 0.01f);
        }
    }
    auto music = synthesizeClip(kMusicName);
    EXPECT_GE(music->length, 20.f);
    EXPECT_LE(music->length, 60.f);
}

TEST(SynthesizedClips, AreTheSameOnEveryCallAndEachItsOwn) {
    std::vector<std::shared_ptr<const AudioClip>> first;
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(std::string(c.name));
        auto a = synthesizeClip(c.name), b = synthesizeClip(c.name);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->samples, b->samples);
        for (auto& other : first)
            EXPECT_NE(a->samples, other->samples) << "same as " << other->name;
        first.push_back(a);
    }
    EXPECT_EQ(synthesizeClip("NoSuchSound"), nullptr);

    auto table = synthesizeGameSounds();
    ASSERT_EQ(table.size(), kGameSoundNames.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i]->name, kGameSoundNames[i]);
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// All of them are built at start-up, so they must come quickly. Counted in this thread's
// processor time, which a busy machine does not inflate; the bound leaves room for the
// sanitizers. An optimised build takes a few tens of milliseconds.
TEST(SynthesizedClips, AllBuildQuickly) {
    double started = threadCpuMs();
    for (const ClipCase& c : kClips)
        synthesizeClip(c.name);
    double ms = threadCpuMs() - started;
    std::printf("all clips synthesized in %.1f ms of processor time\n", ms);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(ms, 2500);
#else
    EXPECT_LT(ms, 250);
#endif
}

TEST(SdlMixerDevice, WithoutASoundDeviceTheGameRunsSilentAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    testing::Harness h;
    EXPECT_EQ(SdlMixerDevice::open(h.log()), nullptr);
    ASSERT_EQ(h.log().lines().size(), 1u);
    EXPECT_NE(h.log().lines()[0].text.find("silent"), std::string::npos);
    unsetenv("SDL_AUDIODRIVER");
}

// A window opens the mixer once its first frame is shown. What started to play before the
// device came is heard once it comes, a paused source only once it resumes, and a source
// stopped in the meantime not at all. Each source holds a level of its own, so the levels
// heard tell which of them play.
TEST(SdlMixerOpening, TheDeviceTakesUpTheSourcesThatPlayedBeforeItCame) {
    const std::string path =
        ::testing::TempDir() + "sound_opening_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    SteadyFrameClock clock;
    testing::Harness h;
    h.engine().setFrameClock(&clock);
    PendingAudioDevice pending;
    AudioListener::setDevice(&pending);
    std::vector<AudioSource*> tones;  // heard, paused, stopped
    h.load("Tones", [&tones](Engine& e) {
        for (float level : {0.1f, 0.2f, 0.4f}) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = "Tone";
            clip->length = 1;
            clip->samples.assign(44100, level);
            tones.push_back(e.createObject("Tone")->addComponent<AudioSource>());
            tones.back()->clip = clip;
            tones.back()->loop = true;
        }
    });
    for (AudioSource* tone : tones)
        tone->play();
    tones[1]->pause();
    tones[2]->stop();
    EXPECT_EQ(pending.playing(), 2u);

    SdlMixerOpening opening;
    for (int i = 0; i < 5000 && !opening.ready(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::unique_ptr<SdlMixerDevice> device = opening.take(h.log());
    ASSERT_NE(device, nullptr) << (h.log().lines().empty() ? "" : h.log().lines()[0].text);
    pending.handOver(*device);
    EXPECT_EQ(AudioListener::device(), device.get());
    EXPECT_EQ(device->busySources(), 2);
    EXPECT_EQ(pending.playing(), 0u);
    testing::runForRealTime(h, 0.3);
    tones[1]->unPause();
    testing::runForRealTime(h, 0.3);
    h.engine().shutdown();
    device.reset();  // flushes the file
    std::vector<int16_t> rec = testing::readDiskAudio(path);
    std::remove(path.c_str());
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    auto start = std::find_if(rec.begin(), rec.end(), [](int16_t v) { return v != 0; });
    ASSERT_GT(rec.end() - start, 2 * 44100 / 2);
    // A stretch past the loop's fade-in, and one before the stop's fade-out.
    const std::ptrdiff_t tenth = 2 * 4410;
    auto levelIn = [](auto from, auto to) {
        auto [lo, hi] = std::minmax_element(from, to);
        return std::pair{*lo / 32767.0, *hi / 32767.0};
    };
    auto [firstLo, firstHi] = levelIn(start + tenth / 2, start + 2 * tenth);
    EXPECT_NEAR(firstLo, 0.1, 0.005);
    EXPECT_NEAR(firstHi, 0.1, 0.005);
    auto [lastLo, lastHi] = levelIn(rec.end() - 2 * tenth, rec.end() - tenth / 2);
    EXPECT_NEAR(lastLo, 0.3, 0.005);
    EXPECT_NEAR(lastHi, 0.3, 0.005);
}

// What the mixer really puts out, through SDL's disk driver. The driver writes each mixed
// buffer to a file and waits a buffer's worth of real time between them, so the file runs
// at the pace of the game; with no wait it would race ahead of the frames.
class MixerRecording : public ::testing::Test {
  protected:
    static constexpr int kWindow = 1024;  // frames; one mixer buffer

    void SetUp() override {
        path_ = ::testing::TempDir() + "sound_test_" + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
        h.engine().setFrameClock(&clock_);
        device_ = SdlMixerDevice::open(h.log());
        ASSERT_NE(device_, nullptr) << (h.log().lines().empty() ? "" : h.log().lines()[0].text);
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
        AudioListener::setDevice(device_.get());

        h.load("Sounds", [this](Engine& e) {
            GameObject* root = e.createObject("Sounds");
            sounds = root->addComponent<SoundsManager>();
            sounds->baseSource = e.createObject("BaseSource", root)->addComponent<AudioSource>();
            sounds->gameSounds = synthesizeGameSounds();
        });
        h.step();
    }
    void TearDown() override {
        h.engine().shutdown();
        device_.reset();
        SoundsManager::audioEnabled = true;
        AudioListener::setVolume(1);
        std::remove(path_.c_str());
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    void runFor(double seconds) { testing::runForRealTime(h, seconds); }

    // Closes the mixer, which flushes the file, and returns the interleaved samples.
    std::vector<int16_t> finish() {
        device_.reset();
        return testing::readDiskAudio(path_);
    }

    // The recording as runs of sound and silence, one letter per run ("s" sound, "-" a run
    // of at least two all-zero windows), leading silence dropped: robust to the exact timing.
    static std::string shape(const std::vector<int16_t>& rec) {
        std::string out;
        const size_t window = 2 * kWindow;
        int quiet = 0;
        for (size_t at = 0; at + window <= rec.size(); at += window) {
            bool silent = std::all_of(rec.begin() + std::ptrdiff_t(at),
                                      rec.begin() + std::ptrdiff_t(at + window),
                                      [](int16_t v) { return v == 0; });
            if (!silent) {
                quiet = 0;
                if (out.empty() || out.back() != 's') out += 's';
            } else if (++quiet == 2 && !out.empty()) {
                out += '-';
            }
        }
        return out;
    }

    static double energy(const std::vector<int16_t>& rec, int channel) {
        double sum = 0;
        for (size_t i = size_t(channel); i < rec.size(); i += 2)
            sum += double(rec[i]) * rec[i] / (32767.0 * 32767.0);
        return sum;
    }

    int busySources() const { return device_ ? device_->busySources() : 0; }
    int channelCount() const { return device_ ? device_->channelCount() : 0; }

    SteadyFrameClock clock_;  // before the harness: the engine keeps a pointer to it
    testing::Harness h;
    Ref<SoundsManager> sounds;

  private:
    std::string path_;
    std::unique_ptr<SdlMixerDevice> device_;
};

TEST_F(MixerRecording, TheSwooshIsHeardInFullOnBothChannels) {
    sounds->PlaySwoosh();
    ASSERT_NE(h.find("Swoosh_AudioSource"), nullptr);
    runFor(0.65);
    EXPECT_EQ(h.find("Swoosh_AudioSource"), nullptr);  // it ended and went away
    std::vector<int16_t> rec = finish();

    EXPECT_EQ(shape(rec), "s-");
    double expected = 0;
    for (float v : sounds->gameSounds[5]->samples)
        expected += double(v) * v;
    EXPECT_NEAR(energy(rec, 0) / expected, 1.0, 0.2);
    EXPECT_NEAR(energy(rec, 1) / expected, 1.0, 0.2);
}

TEST_F(MixerRecording, SwitchedOffNothingIsHeard) {
    SoundsManager::audioEnabled = false;
    h.step();
    sounds->PlaySwoosh();
    ASSERT_NE(h.find("Swoosh_AudioSource"), nullptr);
    runFor(0.65);
    EXPECT_EQ(h.find("Swoosh_AudioSource"), nullptr);
    std::vector<int16_t> rec = finish();

    EXPECT_GT(rec.size(), size_t(2 * 44100 / 2));  // half a second was recorded
    EXPECT_EQ(shape(rec), "");
}

TEST_F(MixerRecording, MoreSourcesThanChannelsAllPlayAndHandTheirChannelsBack) {
    std::vector<AudioSource*> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(h.engine().createObject("Ding")->addComponent<AudioSource>());
        many.back()->clip = sounds->gameSounds[2];
        many.back()->play();
    }
    EXPECT_EQ(busySources(), 40);
    EXPECT_GE(channelCount(), 40);
    runFor(0.7);  // the clip lasts about half a second
    EXPECT_EQ(busySources(), 0);
    EXPECT_EQ(shape(finish()), "s-");
}

// A paused source keeps its channel and goes on where it stopped; a destroyed one gives its
// channel up and falls silent.
TEST_F(MixerRecording, ALoopPausesResumesAndFallsSilentWhenDestroyed) {
    GameObject* fire = h.engine().createObject("Fire");
    AudioSource* loop = fire->addComponent<AudioSource>();
    loop->clip = synthesizeClip(kFireLoopName);
    loop->loop = true;
    loop->play();
    runFor(0.3);
    loop->pause();
    runFor(0.3);
    loop->unPause();
    runFor(0.3);
    EXPECT_EQ(busySources(), 1);
    h.engine().destroy(fire);
    h.step();
    EXPECT_EQ(busySources(), 0);
    runFor(0.3);

    EXPECT_EQ(shape(finish()), "s-s-");
}

// A pure tone of `cycles` whole cycles at 441 Hz, with no fade: its length and its zero
// crossings can be counted in what the mixer puts out.
std::shared_ptr<const AudioClip> tone(int cycles) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Tone";
    const int n = cycles * 100;  // 100 samples per cycle at 44100 Hz
    for (int i = 0; i < n; ++i)
        clip->samples.push_back(0.5f * float(std::sin(6.283185307179586 * i / 100.0)));
    clip->length = float(n) / 44100.f;
    return clip;
}

// Sign changes of the left channel between its first and last sounding sample, and the
// number of frames between them.
std::pair<int, size_t> crossingsAndSpan(const std::vector<int16_t>& rec) {
    size_t first = rec.size(), last = 0;
    for (size_t i = 0; i < rec.size(); i += 2) {
        if (std::abs(int(rec[i])) > 300) {
            first = std::min(first, i);
            last = i;
        }
    }
    int crossings = 0;
    int sign = 0;
    for (size_t i = first; i <= last && i < rec.size(); i += 2) {
        int s = rec[i] > 300 ? 1 : rec[i] < -300 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) ++crossings;
        if (s != 0) sign = s;
    }
    return {crossings, first < last ? (last - first) / 2 : 0};
}

// Twice the speed: the same cycles in half the time, so twice as high; the source also
// counts itself ended after half the clip's length.
TEST_F(MixerRecording, APitchedSourcePlaysItsClipFasterAndHigher) {
    AudioSource* source = h.engine().createObject("Tone")->addComponent<AudioSource>();
    source->clip = tone(88);  // 0.2 s as recorded
    source->pitch = 2;
    EXPECT_FLOAT_EQ(source->playedLength(), source->clip->length / 2);
    source->play();
    runFor(0.15);
    EXPECT_FALSE(source->isPlaying());
    runFor(0.15);
    // The source's end, counted in frames, cuts the last few milliseconds that the device,
    // which started a little later, still had to play.
    auto [crossings, span] = crossingsAndSpan(finish());
    EXPECT_GT(span, 3300u);
    EXPECT_LT(span, 4500u);  // 0.1 s of frames, where the clip as recorded lasts 0.2 s
    ASSERT_GT(span, 0u);
    EXPECT_NEAR(double(crossings) / double(span), 2 * 2 / 100.0, 0.002);  // 882 Hz
}

TEST(AudioSourcePitch, StaysWithinItsBounds) {
    AudioSource s;
    for (auto [asked, played] : {std::pair{1.f, 1.f},
                                 {0.01f, AudioSource::kMinPitch},
                                 {100.f, AudioSource::kMaxPitch},
                                 {-2.f, AudioSource::kMinPitch},
                                 {std::nanf(""), 1.f}}) {
        s.pitch = asked;
        EXPECT_FLOAT_EQ(s.playedPitch(), played) << asked;
    }
}

// Turned down while it plays (as the music is under a smash), it is heard quieter at once.
TEST_F(MixerRecording, ASourceTurnedDownWhilePlayingIsHeardQuieter) {
    AudioSource* source = h.engine().createObject("Tone")->addComponent<AudioSource>();
    source->clip = tone(441);
    source->loop = true;
    source->play();
    runFor(0.3);
    source->setVolume(0.25f);
    runFor(0.3);
    source->stop();
    std::vector<int16_t> rec = finish();
    size_t lo = 0;
    for (size_t i = 0; i < rec.size(); ++i) {
        if (rec[i] != 0) {
            lo = i;
            break;
        }
    }
    ASSERT_GT(rec.size(), lo + 2 * 44100 / 2);
    auto peak = [&](size_t from, size_t to) {
        int p = 0;
        for (size_t i = from; i < to && i < rec.size(); ++i)
            p = std::max(p, std::abs(int(rec[i])));
        return p;
    };
    const size_t tenth = 2 * 4410;
    int loud = peak(lo + tenth, lo + 2 * tenth);
    int quiet = peak(lo + 4 * tenth, lo + 5 * tenth);
    ASSERT_GT(loud, 3000);
    EXPECT_NEAR(double(quiet) / loud, 0.25, 0.03);
}

}  // namespace
}  // namespace tvk
