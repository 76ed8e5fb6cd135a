#include "audio/background_music.h"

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

void BackgroundMusic::onFrame() {
    if (!duplicate_) follow();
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

void BackgroundMusic::remapRefs(const RefMap& map) {
    audio.remap(map);
}

}  // namespace tvk
