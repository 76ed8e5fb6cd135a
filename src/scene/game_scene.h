#pragma once

#include "platform/engine/engine.h"
#include "scene/scene_settings.h"

namespace tvk {

inline constexpr const char* kGameSceneName = "Game";

// Builds the game scene: world, player, screens and their settings, with the defaults.
void buildGameScene(Engine& engine);
// The builder of the game scene with these settings.
SceneBuilder gameSceneBuilder(SceneSettings settings);

}  // namespace tvk
