#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class AudioSource;

// A sound in memory: mono float samples. Headless clips may carry no samples, only a length.
struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    int sampleRate = 44100;
    std::vector<float> samples;
};

// Mixes what the sources play. The null device hears nothing.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void start(AudioSource& source) = 0;
    virtual void pause(AudioSource& source) = 0;
    virtual void resume(AudioSource& source) = 0;
    virtual void stop(AudioSource& source) = 0;
    virtual void setMasterVolume(float volume) = 0;
    // The source's volume changed while it plays; a device that cannot follow keeps the
    // volume it started with.
    virtual void volumeChanged(AudioSource&) {}
};

class NullAudioDevice final : public AudioDevice {
  public:
    void start(AudioSource&) override {}
    void pause(AudioSource&) override {}
    void resume(AudioSource&) override {}
    void stop(AudioSource&) override {}
    void setMasterVolume(float) override {}
};

// Stands in for a device that is still opening: it keeps the sources that play, and the
// device, once there, takes them up from their start (they are a few frames in at most).
class PendingAudioDevice final : public AudioDevice {
  public:
    void start(AudioSource& source) override;
    void pause(AudioSource&) override {}
    void resume(AudioSource&) override {}
    void stop(AudioSource& source) override;
    void setMasterVolume(float) override {}

    // Makes `device` the listener's and starts on it what plays here, paused ones paused.
    void handOver(AudioDevice& device);
    size_t playing() const { return playing_.size(); }

  private:
    std::vector<AudioSource*> playing_;  // in the order they started
};

// The listener's master volume, one for the whole application.
class AudioListener {
  public:
    static float volume();
    static void setVolume(float v);
    static void setDevice(AudioDevice* device);
    static AudioDevice* device();
};

// Plays a clip. Playback runs in real time, so sounds go on while game time stands still.
class AudioSource : public Behaviour<AudioSource> {
  public:
    // The bounds of `pitch`.
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4;

    std::shared_ptr<const AudioClip> clip;
    float volume = 1;  // set before play(); while it plays, through setVolume()
    // Playback speed, taken at play(): 2 plays an octave higher in half the time.
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;

    AudioSource() = default;
    AudioSource(const AudioSource& o)
        : Behaviour(o),
          clip(o.clip),
          volume(o.volume),
          pitch(o.pitch),
          loop(o.loop),
          playOnAwake(o.playOnAwake) {}
    ~AudioSource() override;

    // Changes the volume, of what plays too.
    void setVolume(float v);
    // The pitch the clip plays at, within the bounds.
    float playedPitch() const;
    // How long one play of the clip lasts at that pitch, in seconds.
    float playedLength() const;

    void play();
    void pause();
    void unPause();
    void stop();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    float time() const { return time_; }

    void onStart() override;
    void onFrame() override;
    void onDisable() override;

  private:
    float time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace tvk
