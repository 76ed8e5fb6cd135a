#pragma once

#include "platform/engine/engine.h"

namespace tvk {

inline constexpr const char* kGameSceneName = "Game";

// Builds the game scene: world, player, screens and their settings.
void buildGameScene(Engine& engine);

}  // namespace tvk
