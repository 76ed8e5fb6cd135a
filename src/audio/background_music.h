#pragma once

#include "platform/engine/component.h"

namespace tvk {

class AudioSource;

// Plays the music once per launch and keeps it going through scene reloads.
class BackgroundMusic : public Behaviour<BackgroundMusic> {
  public:
    static Ref<BackgroundMusic> instance;

    Ref<AudioSource> audio;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // Lowers the music to `gain` of its volume for `seconds` of real time, with a quick
    // slope down and a gentler one back. A duck during another keeps the deeper and the
    // later end; the volume comes back to what it was before the first.
    void Duck(float gain, float seconds);
    // The part of its volume the music plays at now: 1 unless ducked.
    float duckGain() const;

  private:
    bool duplicate_ = false;
    float duckTo_ = 1;
    double duckStart_ = 0, duckEnd_ = 0;  // real time
    float undocked_ = 0;                  // the source's volume before the duck
    bool ducking_ = false;
};

}  // namespace tvk
