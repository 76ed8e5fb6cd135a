#pragma once

#include "platform/engine/component.h"

namespace tvk {

class AudioSource;

// Plays the music once per launch and keeps it going through scene reloads. The music
// switch holds it where it is and lets it go on from there; the sound switch silences it
// with everything else.
class BackgroundMusic : public Behaviour<BackgroundMusic> {
  public:
    static Ref<BackgroundMusic> instance;

    Ref<AudioSource> audio;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    bool musicEnabled() const { return musicEnabled_; }
    // Saved, so the next launch starts with it.
    void SetMusicEnabled(bool on);
    // Lowers the music to `gain` of its volume for `seconds` of real time, with a quick
    // slope down and a gentler one back. A duck during another keeps the deeper and the
    // later end; the volume comes back to what it was before the first.
    void Duck(float gain, float seconds);
    // The part of its volume the music plays at now: 1 unless ducked.
    float duckGain() const;

  private:
    void follow();

    bool duplicate_ = false;
    bool musicEnabled_ = true;
    bool started_ = false;
    float duckTo_ = 1;
    double duckStart_ = 0, duckEnd_ = 0;  // real time
    float undocked_ = 0;                  // the source's volume before the duck
    bool ducking_ = false;
};

}  // namespace tvk
