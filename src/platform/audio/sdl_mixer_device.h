#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"

struct Mix_Chunk;

namespace tvk {

class Log;

// Plays the sources through SDL_mixer: each playing source on a mixer channel of its own,
// each clip converted once to the device's format and kept until the device closes. There
// is one mixer per process, so open one device at a time.
class SdlMixerDevice final : public AudioDevice {
  public:
    // Null when no sound device can be opened, after one log line saying so: the game then
    // runs silent rather than not at all. Waits for the device; SdlMixerOpening does not.
    static std::unique_ptr<SdlMixerDevice> open(Log& log);
    ~SdlMixerDevice() override;
    SdlMixerDevice(const SdlMixerDevice&) = delete;
    SdlMixerDevice& operator=(const SdlMixerDevice&) = delete;

    void start(AudioSource& source) override;
    void pause(AudioSource& source) override;
    void resume(AudioSource& source) override;
    void stop(AudioSource& source) override;
    void setMasterVolume(float volume) override;
    void volumeChanged(AudioSource& source) override;

    int channelCount() const { return int(owners_.size()); }
    // Sources that hold a mixer channel, paused ones included.
    int busySources() const { return int(channelOf_.size()); }

  private:
    friend class SdlMixerOpening;
    struct Converted {
        std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
        std::vector<uint8_t> bytes;             // the chunk plays straight from these
        Mix_Chunk* chunk = nullptr;             // null for a clip with nothing to play
    };

    SdlMixerDevice(int rate, uint16_t format, int channels, int mixerChannels);
    // The clip converted for playing at `pitch`; pitches are kept in steps of 2 %, so a pitch
    // that follows a speed makes a few dozen conversions of a clip, not one per play.
    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip, float pitch);
    int takeChannel();
    void applyVolume(int channel);

    int rate_;
    uint16_t format_;
    int outChannels_;
    float master_ = 1;
    struct ChunkKey {
        const AudioClip* clip;
        long pitchStep;
        bool operator==(const ChunkKey&) const = default;
    };
    struct ChunkKeyHash {
        size_t operator()(const ChunkKey& k) const {
            return std::hash<const AudioClip*>()(k.clip) ^ (std::hash<long>()(k.pitchStep) << 1);
        }
    };
    std::unordered_map<ChunkKey, Converted, ChunkKeyHash> chunks_;
    // Per mixer channel: the source that last started on it and its volume. A channel is
    // free once the mixer says it no longer plays, whoever the owner was.
    std::vector<const AudioSource*> owners_;
    std::vector<float> volumes_;
    std::unordered_map<const AudioSource*, int> channelOf_;
};

// Opening a sound device takes from a few to over a hundred milliseconds (a sound server's
// handshake, a driver probing for cards), so the mixer is opened on a worker while the game
// goes on. Made on the thread that starts SDL's subsystems: SDL's audio is started there,
// and only the mixer is opened on the worker, which nothing else touches until take().
class SdlMixerOpening {
  public:
    SdlMixerOpening();
    // Waits for the worker. Without a device, SDL's audio is stopped only now: stopping it
    // waits for its device watcher, up to a tenth of a second, which the start need not.
    ~SdlMixerOpening();
    SdlMixerOpening(const SdlMixerOpening&) = delete;
    SdlMixerOpening& operator=(const SdlMixerOpening&) = delete;

    // The opening is over and not yet taken: take() would not wait.
    bool ready() const;
    // The device, or null after one log line saying there is none. Once: null after that.
    std::unique_ptr<SdlMixerDevice> take(Log& log);

  private:
    struct Opened {
        int rate = 0;
        uint16_t format = 0;
        int channels = 0;
        int mixerChannels = 0;
        std::string error;  // empty when the mixer is open
    };

    std::future<Opened> worker_;
    std::string error_;          // SDL's audio did not start
    bool audioStarted_ = false;  // SDL's audio runs and no device has taken it over
    bool taken_ = false;
};

}  // namespace tvk
