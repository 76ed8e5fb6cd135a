#include "audio/background_music.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/one_per_launch.h"

namespace tvk {

Ref<BackgroundMusic> BackgroundMusic::instance;

// The first music of the launch lives on; the copy that every reload brings removes itself
// before it can play, so the music never restarts.
void BackgroundMusic::onCreate() {
    duplicate_ = !keepFirstOfLaunch(instance, *this);
}

void BackgroundMusic::onStart() {
    if (duplicate_) return;
    if (AudioSource* source = audio.get()) source->play();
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
