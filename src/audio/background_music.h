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

  private:
    void follow();

    bool duplicate_ = false;
    bool musicEnabled_ = true;
    bool started_ = false;
};

}  // namespace tvk
