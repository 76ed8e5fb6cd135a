#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class AudioSource;
struct AudioClip;

// Plays the short sounds on temporary sources, owns the fire loop, applies the sound switch.
class SoundsManager : public Behaviour<SoundsManager> {
  public:
    static Ref<SoundsManager> instance;
    // The game-wide sound switch; lives for the whole launch and is saved when the player
    // flips it.
    static bool audioEnabled;
    // Flips the switch as the player does: saved, so the next launch starts with it.
    static void SetAudioEnabled(bool on);

    Ref<AudioSource> baseSource;
    std::vector<std::shared_ptr<const AudioClip>> gameSounds;
    Ref<AudioSource> fireloop;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void PlayMenuButtonSound();
    void PlayGameOverSound();
    void PlayCollectRing();
    void PlayLevelPass();
    void PlayRingSmash();
    void PlaySwoosh();
    void Play(std::shared_ptr<const AudioClip> clip);
    Routine PlayAndDestroySource(std::shared_ptr<const AudioClip> clip);
    AudioSource* CreateTempSource(AudioSource* audioSource);
    void StopFireLoop();

  private:
    void playIndex(size_t index);
};

}  // namespace tvk
