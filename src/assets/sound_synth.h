#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"

namespace tvk {

// The short sounds in the order of the sounds manager's table.
inline constexpr std::array<std::string_view, 6> kGameSoundNames = {
    "MenuButton", "GameOver", "CollectRing", "LevelPass", "RingSmash", "Swoosh"};
// Looping clips: the ball's fire and the background music.
inline constexpr std::string_view kFireLoopName = "FireLoop";
inline constexpr std::string_view kMusicName = "Music";

// Builds the named clip from nothing: mono float samples at 44100 Hz, the same samples on
// every call. Null for a name it does not know. Every call builds anew, so keep the result.
std::shared_ptr<const AudioClip> synthesizeClip(std::string_view name);

// The six short sounds in table order, ready for the sounds manager.
std::vector<std::shared_ptr<const AudioClip>> synthesizeGameSounds();

}  // namespace tvk
