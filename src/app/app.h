#pragma once

#include "app/options.h"
#include "platform/engine/engine.h"
#include "scene/scene_settings.h"

namespace tvk {

// The scene's settings with the command line's overrides.
SceneSettings sceneSettings(const Options& options);

// The seed of a launch: --seed's, else one drawn from the system's entropy, so that no two
// launches play the same world. A drawn seed stays below 2^53, which any JSON reader of the
// report or the trace holds exactly, and --seed takes it back to play the game again.
uint64_t launchSeed(const Options& options);

struct Runtime;

// The game scene of a launch: every load of it begins a run, which takes its random stream
// (and the daily corridor's, when asked) before anything in the scene draws.
SceneBuilder runSceneBuilder(Runtime& rt, const Options& options);

// Runs the game as the options say; returns the process exit status.
int runApp(const Options& options);

}  // namespace tvk
