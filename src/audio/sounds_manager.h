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
    // The smash chain and the swing's speed set their sounds' pitch; off, every sound plays
    // as recorded, and lasts as long, as in a headless game.
    bool pitchFollowsPlay = false;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void PlayMenuButtonSound();
    void PlayGameOverSound();
    void PlayCollectRing();
    void PlayLevelPass();
    void PlayRingSmash();
    // The smash of a chain worth `points` (2 to 4): each link of the chain a step higher.
    void PlayRingSmash(int points);
    void PlaySwoosh();
    // The swoosh of a catch at the ball's `speed` (units per second): the faster, the higher.
    void PlaySwoosh(float speed);
    void Play(std::shared_ptr<const AudioClip> clip);
    // At `pitch` times the clip's own speed (see AudioSource::pitch).
    Routine PlayAndDestroySource(std::shared_ptr<const AudioClip> clip, float pitch = 1);
    AudioSource* CreateTempSource(AudioSource* audioSource);
    void StopFireLoop();

  private:
    void playIndex(size_t index, float pitch = 1);
    // Lowers the music for a while under a sound that must be heard over it.
    static void duckMusic(float gain, float seconds);
};

}  // namespace tvk
