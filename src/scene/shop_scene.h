#pragma once

#include <string>
#include <string_view>

namespace tvk {

class Engine;

// The localization key of a design's shown name: "shop.design." and the name in lower case.
std::string designNameKey(std::string_view name);

// The shop: the row of designs far below the corridor, the camera that shows it, the
// carousel and the shop screen. Needs the screens built first (it hands the screen to
// the screen manager).
void buildShop(Engine& engine);

}  // namespace tvk
