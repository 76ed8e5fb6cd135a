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
    void remapRefs(const RefMap& map) override;

  private:
    bool duplicate_ = false;
};

}  // namespace tvk
