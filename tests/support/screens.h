#pragma once

#include "platform/engine/game_object.h"

namespace tvk::testing {

// Shows one of the game's screens (or the "+N" pop-up) alone and hides the others, so a
// test can measure that screen's labels by themselves. The game scene must be loaded.
void showOnlyScreen(GameObject* screen);

}  // namespace tvk::testing
