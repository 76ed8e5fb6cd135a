#include "audio/background_music.h"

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

void BackgroundMusic::remapRefs(const RefMap& map) {
    audio.remap(map);
}

}  // namespace tvk
