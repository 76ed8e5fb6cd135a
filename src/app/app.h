#pragma once

#include "app/options.h"
#include "scene/scene_settings.h"

namespace tvk {

// The scene's settings with the command line's overrides.
SceneSettings sceneSettings(const Options& options);

// Runs the game as the options say; returns the process exit status.
int runApp(const Options& options);

}  // namespace tvk
