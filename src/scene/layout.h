#pragma once

#include "platform/engine/math.h"

namespace tvk::layout {

// Sizes of the game scene, in world units. The spawner's own settings (80 tiles, 115 between
// pillar centres, heights 40 to 70) and these make the corridor: 115 - 90 leaves a gap of 25.
inline constexpr float kPillarWidth = 4;
inline constexpr float kPillarHeight = 90;
inline constexpr float kPillarDepth = 4;
inline constexpr float kBallRadius = 0.5f;
inline constexpr Vec3 kBallStart{4, -1, 0};
inline constexpr Vec3 kCameraOffset{16, 1, -40};
// What every window shows on the ball's plane, off the camera's axis: from 7 behind the
// ball to 21 ahead of it, and the height that a 50 degree view gives at 40 away. A wider
// window puts about a quarter of its extra width behind, the rest ahead.
inline constexpr Vec2 kCameraSafeMin{-kCameraOffset.x - 7, -18.65f};
inline constexpr Vec2 kCameraSafeMax{-kCameraOffset.x + 21, 18.65f};
inline constexpr Vec2 kCameraSafePivot{0.27f, 0.5f};
inline constexpr Vec3 kGravity{0, -32, 0};
// The ring's trigger is a thin vertical blade; its height is how far off the centre a ball
// that crosses the ring's plane is still judged.
inline constexpr float kRingTriggerHeight = 5.4f;
inline constexpr float kRingTriggerWidth = 0.1f;

// Layers of the scene.
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerUI = 5;
inline constexpr int kLayerGround = 8;
inline constexpr int kLayerPlayer = 9;
inline constexpr int kLayerHook = 10;
inline constexpr int kLayerRing = 11;
inline constexpr int kLayerSeparator = 12;
// The shop's row of designs: only the shop camera sees it.
inline constexpr int kLayerShop = 14;

}  // namespace tvk::layout
