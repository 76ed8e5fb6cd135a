/*
 * Keeps one process-wide table of clips, filled on first use with clips given only a name and a
 * length, until useSounds moves in a table that synthesizeSounds built separately.
 */
#include "scene/sound_table.h"

#include <utility>

#include "assets/sound_synth.h"

namespace tvk {
namespace {

std::shared_ptr<const AudioClip> silent(const char* name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->length = seconds;
    return c;
}

// The lengths of the synthesized clips, so headless runs time their sounds the same way.
SoundTable& table() {
    static SoundTable t{
        {silent("MenuButton", 0.075f), silent("GameOver", 1.5f), silent("CollectRing", 0.525f),
         silent("LevelPass", 0.975f), silent("RingSmash", 0.7f), silent("Swoosh", 0.42f)},
        silent("FireLoop", 2.5f),
        silent("Music", 38.4f),
    };
    return t;
}

}  // namespace

const SoundTable& soundTable() {
    return table();
}

SoundTable synthesizeSounds() {
    SoundTable t;
    t.gameSounds = synthesizeGameSounds();
    t.fireLoop = synthesizeClip(kFireLoopName);
    t.music = synthesizeClip(kMusicName);
    return t;
}

void useSounds(SoundTable sounds) {
    // Assigns into the same object, so a reference already taken from soundTable sees the new
    // clips, while clip pointers copied earlier keep the old ones alive.
    table() = std::move(sounds);
}

void useSynthesizedSounds() {
    useSounds(synthesizeSounds());
}

}  // namespace tvk
