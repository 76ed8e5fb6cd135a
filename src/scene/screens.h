#pragma once

namespace tvk {

class Engine;

// The screens of the game scene: main menu, in-game display, point pop-up, game over.
void buildScreens(Engine& engine);

}  // namespace tvk
