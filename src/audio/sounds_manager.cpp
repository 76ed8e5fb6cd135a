#include "audio/sounds_manager.h"

#include <algorithm>
#include <cmath>

#include "audio/background_music.h"
#include "game/haptic_feedback.h"
#include "game/player_settings.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"

namespace tvk {

Ref<SoundsManager> SoundsManager::instance;
bool SoundsManager::audioEnabled = true;

namespace {
enum SoundIndex : size_t {
    kMenuButton = 0,
    kGameOver = 1,
    kCollectRing = 2,
    kLevelPass = 3,
    kRingSmash = 4,
    kSwoosh = 5,
};
// The music's level under a smash, for how long (real seconds), and under the death sound.
constexpr float kSmashDuck = 0.5f;
constexpr float kSmashDuckSeconds = 0.35f;
constexpr float kDeathDuck = 0.3f;
}  // namespace

// The switch as the player last left it, in this launch or an earlier one; a store that
// never saw it leaves the switch as it is.
void SoundsManager::onCreate() {
    instance = this;
    if (const PrefsStore* prefs = engine().services().prefs;
        prefs && prefs->hasKey(player_settings::kSoundKey))
        audioEnabled = player_settings::sound(*prefs);
}

void SoundsManager::SetAudioEnabled(bool on) {
    audioEnabled = on;
    if (SoundsManager* sounds = instance.get()) {
        if (PrefsStore* prefs = sounds->engine().services().prefs)
            player_settings::setSound(*prefs, on);
    }
}

// Every frame, so a master volume written anywhere else lasts one frame at most.
void SoundsManager::onFrame() {
    AudioListener::setVolume(audioEnabled ? 1.f : 0.f);
}

void SoundsManager::remapRefs(const RefMap& map) {
    baseSource.remap(map);
    fireloop.remap(map);
}

// Every press of a screen's button plays this: the light buzz goes with it.
void SoundsManager::PlayMenuButtonSound() {
    haptic_feedback::feel(engine(), haptic_feedback::kPress);
    playIndex(kMenuButton);
}
void SoundsManager::PlayGameOverSound() {
    playIndex(kGameOver);
    const auto& clip = kGameOver < gameSounds.size() ? gameSounds[kGameOver] : nullptr;
    duckMusic(kDeathDuck, clip ? clip->length : 1.f);
}
void SoundsManager::PlayCollectRing() {
    playIndex(kCollectRing);
}
void SoundsManager::PlayLevelPass() {
    playIndex(kLevelPass);
}
void SoundsManager::PlayRingSmash() {
    PlayRingSmash(2);
}
void SoundsManager::PlayRingSmash(int points) {
    // Up a major third, then a fifth: the chain of 2, 3 and 4 points climbs a chord.
    constexpr float kChainPitch[3] = {1.f, 1.26f, 1.498f};
    playIndex(kRingSmash, pitchFollowsPlay ? kChainPitch[std::clamp(points, 2, 4) - 2] : 1.f);
    duckMusic(kSmashDuck, kSmashDuckSeconds);
}
void SoundsManager::PlaySwoosh() {
    playIndex(kSwoosh);
}
void SoundsManager::PlaySwoosh(float speed) {
    // From a slow catch to a full swing the whoosh rises by about an octave.
    constexpr float kSlow = 4, kFast = 20, kLow = 0.8f, kHigh = 1.5f;
    const float k =
        std::isfinite(speed) ? std::clamp((speed - kSlow) / (kFast - kSlow), 0.f, 1.f) : 0.f;
    playIndex(kSwoosh, pitchFollowsPlay ? kLow + (kHigh - kLow) * k : 1.f);
}

// A short sound table is a scene mistake; the missing sound is skipped rather than read
// past the end.
void SoundsManager::playIndex(size_t index, float pitch) {
    if (index < gameSounds.size()) startRoutine(PlayAndDestroySource(gameSounds[index], pitch));
}

void SoundsManager::duckMusic(float gain, float seconds) {
    if (BackgroundMusic* music = BackgroundMusic::instance.get()) music->Duck(gain, seconds);
}

void SoundsManager::Play(std::shared_ptr<const AudioClip> clip) {
    startRoutine(PlayAndDestroySource(std::move(clip)));
}

// One copy per play, so sounds overlap freely. The copy hangs under this object, so a scene
// reload takes it away together with this routine.
Routine SoundsManager::PlayAndDestroySource(std::shared_ptr<const AudioClip> clip, float pitch) {
    AudioSource* made = CreateTempSource(baseSource.get());
    if (!made) co_return;
    GameObject& object = made->gameObject();
    object.setParent(&gameObject(), true);
    object.setName((clip ? clip->name : std::string()) + "_AudioSource");
    made->clip = std::move(clip);
    made->pitch = pitch;
    made->play();

    Ref<AudioSource> source = made;
    // A source on an inactive copy never advances, so it counts as ended.
    while (source && source->isPlaying() && source->isActiveAndEnabled())
        co_await waitEndOfFrame();
    if (source) engine().destroy(&source->gameObject());
}

AudioSource* SoundsManager::CreateTempSource(AudioSource* audioSource) {
    if (!audioSource) return nullptr;
    const GameObject& from = audioSource->gameObject();
    GameObject* copy = engine().copy(from, from.position(), from.rotation());
    return copy->getComponent<AudioSource>();
}

void SoundsManager::StopFireLoop() {
    if (AudioSource* fire = fireloop.get()) fire->pause();
}

}  // namespace tvk
