#include "platform/audio/sdl_mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#ifndef __EMSCRIPTEN__
#include "platform/compat/loaded_library.h"
#endif
#include "platform/core/log.h"

#if TAVRIK_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace tvk {
namespace {

constexpr int kRate = 44100;
// 1024 frames, about 23 ms: short enough for a tap's sound, long enough not to starve.
constexpr int kBufferFrames = 1024;
constexpr int kFirstChannels = 32;
// A stop fades over a few milliseconds instead of cutting the wave mid-swing, which clicks.
constexpr int kStopFadeMs = 8;
// Loops may start anywhere in their wave; a short fade-in hides the step.
constexpr int kLoopFadeInMs = 10;

int mixerVolume(float v) {
    return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

#if TAVRIK_HAVE_ALSA
// The sound library prints its probing errors straight to the terminal; whether a device
// was found is said once in our own log instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// SDL_mixer is loaded by the worker that opens the device, not at launch: with the codecs
// and the synthesizer it links it brings a score of libraries, and every library loaded at
// launch delays the first frame. The page links it.
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
#define TVK_MIXER_VOLUME(X) X(MasterVolume)
#else
#define TVK_MIXER_VOLUME(X)
#endif
// clang-format off
#define TVK_MIXER_FUNCTIONS(X)                                                              \
    X(OpenAudio) X(QuerySpec) X(AllocateChannels) X(CloseAudio) X(HaltChannel)              \
    X(FreeChunk) X(QuickLoad_RAW) X(Playing) X(Volume) X(FadeInChannel) X(PlayChannel)      \
    X(Pause) X(Resume) X(Paused) X(FadeOutChannel) TVK_MIXER_VOLUME(X)
// clang-format on

struct Mixer {
#define TVK_MIXER_FIELD(name) decltype(&Mix_##name) name = nullptr;
    TVK_MIXER_FUNCTIONS(TVK_MIXER_FIELD)
#undef TVK_MIXER_FIELD
};

// Null when the library cannot be loaded, and `why` says why. Loaded once per process.
const Mixer* loadMixer(std::string* why) {
    static std::string failure;
    static const Mixer* const loaded = []() -> const Mixer* {
        static Mixer m;
#ifdef __EMSCRIPTEN__
#define TVK_MIXER_LINKED(name) m.name = &Mix_##name;
        TVK_MIXER_FUNCTIONS(TVK_MIXER_LINKED)
#undef TVK_MIXER_LINKED
#else
        LoadedLibrary lib(TAVRIK_LIBSDL2_MIXER);
#define TVK_MIXER_FIND(name) lib.find(m.name, "Mix_" #name);
        TVK_MIXER_FUNCTIONS(TVK_MIXER_FIND)
#undef TVK_MIXER_FIND
        if (!lib.usable()) {
            failure = lib.error();
            return nullptr;
        }
#endif
        return &m;
    }();
    if (!loaded && why) *why = failure;
    return loaded;
}

// Only where the mixer is open, so it was loaded.
const Mixer& mix() {
    return *loadMixer(nullptr);
}

}  // namespace

std::unique_ptr<SdlMixerDevice> SdlMixerDevice::open(Log& log) {
    SdlMixerOpening opening;
    return opening.take(log);
}

SdlMixerOpening::SdlMixerOpening() {
#if TAVRIK_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    audioStarted_ = true;
#ifdef __EMSCRIPTEN__
    constexpr std::launch kWorker = std::launch::deferred;  // the page has one thread
#else
    constexpr std::launch kWorker = std::launch::async;
#endif
    worker_ = std::async(kWorker, [] {
        Opened o;
        if (!loadMixer(&o.error)) return o;
        // SDL keeps its error text per thread: it is read on the thread that failed.
        if (mix().OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
            o.error = Mix_GetError();
            return o;
        }
        o.rate = kRate;
        o.format = AUDIO_S16SYS;
        o.channels = 2;
        mix().QuerySpec(&o.rate, &o.format, &o.channels);
        o.mixerChannels = mix().AllocateChannels(kFirstChannels);
        return o;
    });
}

SdlMixerOpening::~SdlMixerOpening() {
    if (worker_.valid() && worker_.get().error.empty()) mix().CloseAudio();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerOpening::ready() const {
    if (taken_) return false;
    if (!worker_.valid()) return true;  // SDL's audio did not start: nothing to wait for
    // A deferred worker runs in take() itself.
    return worker_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

std::unique_ptr<SdlMixerDevice> SdlMixerOpening::take(Log& log) {
    if (taken_) return nullptr;
    taken_ = true;
    std::string error = error_;
    if (worker_.valid()) {
        Opened o = worker_.get();
        if (o.error.empty()) {
            audioStarted_ = false;  // the device stops SDL's audio when it closes
            return std::unique_ptr<SdlMixerDevice>(
                new SdlMixerDevice(o.rate, o.format, o.channels, o.mixerChannels));
        }
        error = o.error;
    }
    log.error("audio: no sound device (" + error + "), the game runs silent");
    return nullptr;
}

SdlMixerDevice::SdlMixerDevice(int rate, uint16_t format, int channels, int mixerChannels)
    : rate_(rate),
      format_(format),
      outChannels_(channels),
      owners_(size_t(mixerChannels), nullptr),
      volumes_(size_t(mixerChannels), 1.f) {}

SdlMixerDevice::~SdlMixerDevice() {
    // Sources outliving the device must not call into it.
    if (AudioListener::device() == this) AudioListener::setDevice(nullptr);
    mix().HaltChannel(-1);  // no chunk may be mixing while it is freed
    for (auto& [clip, converted] : chunks_)
        if (converted.chunk) mix().FreeChunk(converted.chunk);
    chunks_.clear();
    mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Once per clip and pitch: mono float at the clip's rate becomes the device's sample format,
// channel count and rate, so the mixer never converts while it plays. Read as if it had been
// recorded at a rate `pitch` times its own, the clip plays that much faster and higher.
Mix_Chunk* SdlMixerDevice::chunkFor(const std::shared_ptr<const AudioClip>& clip, float pitch) {
    if (!clip) return nullptr;
    constexpr float kPitchSteps = 50;
    const long step = std::lround(pitch * kPitchSteps);
    const ChunkKey key{clip.get(), step};
    auto found = chunks_.find(key);
    if (found != chunks_.end()) return found->second.chunk;

    Converted& c = chunks_[key];
    c.clip = clip;
    if (clip->samples.empty() || clip->sampleRate <= 0) return nullptr;  // a headless clip
    const int inRate = std::max(
        1, int(std::lround(double(clip->sampleRate) * double(step) / double(kPitchSteps))));
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, 1, inRate, format_, Uint8(outChannels_), rate_);
    if (!stream) return nullptr;
    const int inBytes = int(clip->samples.size() * sizeof(float));
    if (SDL_AudioStreamPut(stream, clip->samples.data(), inBytes) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        c.bytes.resize(size_t(SDL_AudioStreamAvailable(stream)));
        int got = SDL_AudioStreamGet(stream, c.bytes.data(), int(c.bytes.size()));
        c.bytes.resize(size_t(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    if (!c.bytes.empty()) c.chunk = mix().QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
    return c.chunk;
}

// The first channel the mixer has finished with; twice as many channels when all are busy.
int SdlMixerDevice::takeChannel() {
    for (int ch = 0; ch < channelCount(); ++ch) {
        if (mix().Playing(ch)) continue;  // paused and fading channels count as playing
        if (const AudioSource* old = owners_[size_t(ch)]) {
            auto it = channelOf_.find(old);
            if (it != channelOf_.end() && it->second == ch) channelOf_.erase(it);
        }
        owners_[size_t(ch)] = nullptr;
        return ch;
    }
    const int had = channelCount();
    const int now = mix().AllocateChannels(std::max(1, had * 2));
    owners_.resize(size_t(now), nullptr);
    volumes_.resize(size_t(now), 1.f);
    return now > had ? had : -1;
}

void SdlMixerDevice::applyVolume(int channel) {
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    mix().Volume(channel, mixerVolume(volumes_[size_t(channel)]));
#else
    mix().Volume(channel, mixerVolume(volumes_[size_t(channel)] * master_));
#endif
}

void SdlMixerDevice::start(AudioSource& source) {
    stop(source);  // one channel per source
    Mix_Chunk* chunk = chunkFor(source.clip, source.playedPitch());
    if (!chunk) return;
    const int ch = takeChannel();
    if (ch < 0) return;
    volumes_[size_t(ch)] = source.volume;
    applyVolume(ch);
    const int played = source.loop ? mix().FadeInChannel(ch, chunk, -1, kLoopFadeInMs)
                                   : mix().PlayChannel(ch, chunk, 0);
    if (played < 0) return;
    owners_[size_t(ch)] = &source;
    channelOf_[&source] = ch;
}

void SdlMixerDevice::pause(AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it != channelOf_.end()) mix().Pause(it->second);
}

void SdlMixerDevice::resume(AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return;
    // The volume may have changed while it was paused.
    volumes_[size_t(it->second)] = source.volume;
    applyVolume(it->second);
    mix().Resume(it->second);
}

void SdlMixerDevice::stop(AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return;
    const int ch = it->second;
    // A paused channel does not advance, so a fade would never end.
    if (mix().Paused(ch))
        mix().HaltChannel(ch);
    else
        mix().FadeOutChannel(ch, kStopFadeMs);
    owners_[size_t(ch)] = nullptr;
    channelOf_.erase(it);
}

void SdlMixerDevice::volumeChanged(AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return;
    volumes_[size_t(it->second)] = source.volume;
    applyVolume(it->second);
}

void SdlMixerDevice::setMasterVolume(float volume) {
    master_ = volume;
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    mix().MasterVolume(mixerVolume(volume));
#else
    for (int ch = 0; ch < channelCount(); ++ch)
        applyVolume(ch);
#endif
}

}  // namespace tvk
