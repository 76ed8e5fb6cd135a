#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio.h"

namespace tvk {

struct SoundTable {
    // In the order the sounds manager plays them: menu button, game over, collect ring,
    // level pass, ring smash, swoosh.
    std::vector<std::shared_ptr<const AudioClip>> gameSounds;
    std::shared_ptr<const AudioClip> fireLoop;
    std::shared_ptr<const AudioClip> music;
};

// The game's clips, shared by every scene load. Until `useSynthesizedSounds` is called they
// carry only their names and lengths, which is all the silent headless game needs.
const SoundTable& soundTable();
// Makes the real sounds; call once before the first scene load when a device will play them.
void useSynthesizedSounds();
// The same in two halves: the making touches nothing shared, so it may run on another
// thread (while the window opens); the use, before the first scene load.
SoundTable synthesizeSounds();
void useSounds(SoundTable sounds);

}  // namespace tvk
