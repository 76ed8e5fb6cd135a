#include "audio/background_music.h"

#include <algorithm>

#include "game/player_settings.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/one_per_launch.h"
#include "platform/prefs/prefs_store.h"

namespace tvk {

Ref<BackgroundMusic> BackgroundMusic::instance;

// The first music of the launch lives on; the copy that every reload brings removes itself
// before it can play, so the music never restarts.
void BackgroundMusic::onCreate() {
    duplicate_ = !keepFirstOfLaunch(instance, *this);
    if (duplicate_) return;
    if (const PrefsStore* prefs = engine().services().prefs)
        musicEnabled_ = player_settings::music(*prefs);
}

void BackgroundMusic::onStart() {
    if (duplicate_) return;
    follow();
}

void BackgroundMusic::SetMusicEnabled(bool on) {
    musicEnabled_ = on;
    if (PrefsStore* prefs = engine().services().prefs) player_settings::setMusic(*prefs, on);
    follow();
}

// Started once, when the switch first lets it; after that only held and let go, so it
// never starts over.
void BackgroundMusic::follow() {
    AudioSource* source = audio.get();
    if (!source) return;
    if (!started_) {
        if (!musicEnabled_) return;
        started_ = true;
        source->play();
    } else if (!musicEnabled_) {
        source->pause();
    } else if (source->isPaused()) {
        source->unPause();
    }
}

namespace {
constexpr double kDuckDown = 0.04;  // seconds to go down
constexpr double kDuckUp = 0.25;    // seconds to come back, after the duck's time
}  // namespace

void BackgroundMusic::Duck(float gain, float seconds) {
    AudioSource* source = audio.get();
    if (duplicate_ || !source || !(seconds > 0)) return;
    const double now = engine().time().realTime;
    gain = std::clamp(gain, 0.f, 1.f);
    if (!ducking_) {
        undocked_ = source->volume;
        duckTo_ = gain;
        duckStart_ = now;
        ducking_ = true;
    } else {
        duckTo_ = std::min(duckTo_, gain);
    }
    duckEnd_ = std::max(duckEnd_, now + double(seconds));
}

float BackgroundMusic::duckGain() const {
    if (!ducking_) return 1;
    const double now = engine().time().realTime;
    double depth = 1;  // how far down, 0 to 1
    if (now < duckEnd_) {
        depth = std::min((now - duckStart_) / kDuckDown, 1.0);
    } else {
        depth = std::max(1 - (now - duckEnd_) / kDuckUp, 0.0);
    }
    return float(1 - depth * (1 - double(duckTo_)));
}

// Real time, like the sound itself: the music comes back during a pause as well.
void BackgroundMusic::onFrame() {
    if (duplicate_) return;
    follow();
    if (!ducking_) return;
    AudioSource* source = audio.get();
    if (!source) {
        ducking_ = false;
        return;
    }
    const bool over = engine().time().realTime >= duckEnd_ + kDuckUp;
    source->setVolume(over ? undocked_ : undocked_ * duckGain());
    if (over) ducking_ = false;
}

void BackgroundMusic::remapRefs(const RefMap& map) {
    audio.remap(map);
}

}  // namespace tvk
