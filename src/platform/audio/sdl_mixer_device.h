#pragma once

#include <cstdint>
#include <memory>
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
    // runs silent rather than not at all.
    static std::unique_ptr<SdlMixerDevice> open(Log& log);
    ~SdlMixerDevice() override;
    SdlMixerDevice(const SdlMixerDevice&) = delete;
    SdlMixerDevice& operator=(const SdlMixerDevice&) = delete;

    void start(AudioSource& source) override;
    void pause(AudioSource& source) override;
    void resume(AudioSource& source) override;
    void stop(AudioSource& source) override;
    void setMasterVolume(float volume) override;

    int channelCount() const { return int(owners_.size()); }
    // Sources that hold a mixer channel, paused ones included.
    int busySources() const { return int(channelOf_.size()); }

  private:
    struct Converted {
        std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
        std::vector<uint8_t> bytes;             // the chunk plays straight from these
        Mix_Chunk* chunk = nullptr;             // null for a clip with nothing to play
    };

    SdlMixerDevice(int rate, uint16_t format, int channels, int mixerChannels);
    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip);
    int takeChannel();
    void applyVolume(int channel);

    int rate_;
    uint16_t format_;
    int outChannels_;
    float master_ = 1;
    std::unordered_map<const AudioClip*, Converted> chunks_;
    // Per mixer channel: the source that last started on it and its volume. A channel is
    // free once the mixer says it no longer plays, whoever the owner was.
    std::vector<const AudioSource*> owners_;
    std::vector<float> volumes_;
    std::unordered_map<const AudioSource*, int> channelOf_;
};

}  // namespace tvk
