#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/draw_list.h"

namespace tvk {

// Names of the pictures made by code at start-up; a sprite or texture with one of these
// names is drawn with it.
inline constexpr std::string_view kRingOuterDefault = "ring_outer_default";
inline constexpr std::string_view kRingInner = "ring_inner";
inline constexpr std::string_view kRingShard = "ring_shard";
inline constexpr std::string_view kSeparatorStripes = "separator_stripes";
// The post that stands at the distance to beat: a bright core in a soft glow, in dashes
// along its length.
inline constexpr std::string_view kBestMarker = "best_marker";
inline constexpr std::string_view kParticleSoft = "particle_soft";
// A plain disc; tinted dark, it rims the ball.
inline constexpr std::string_view kBallRim = "ball_rim";
// The sound button's two faces: a plain plate when sound is on, a greyed, struck-through one
// when it is off.
inline constexpr std::string_view kSoundOn = "sound_on";
inline constexpr std::string_view kSoundOff = "sound_off";
// The special point, the game's currency: a cut gem, gold.
inline constexpr std::string_view kSpecialPoint = "special_point";

// The picture of that name, made on the first call and shared after; null for a name we
// do not make. Light pictures with alpha, white where brightest, so a renderer's colour
// tints them.
std::shared_ptr<const PixelImage> proceduralPicture(std::string_view name);

const std::vector<std::string_view>& proceduralPictureNames();

// The game's icon at `size` x `size` pixels, for the desktop's menus: a ball on its rope
// swinging through a ring, on a rounded dusk-coloured plate. Drawn by the same code as the
// in-game pictures, so every size is sharp.
std::shared_ptr<PixelImage> appIcon(int size);
// The same icon filling its square edge to edge, its drawing inside the middle circle that
// every phone keeps, for the launchers that cut their own shape.
std::shared_ptr<PixelImage> maskableAppIcon(int size);

}  // namespace tvk
