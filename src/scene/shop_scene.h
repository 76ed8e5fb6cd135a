#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvk {

class Engine;

// A design of the catalogue as the scene gives it.
struct CatalogueEntry {
    std::string_view name;     // shown in the shop, and the key of its purchase
    std::string_view picture;  // the picture made by code
    int32_t price;             // special points
};

// The game's catalogue, in shop order; the first entry is owned from the start.
const std::vector<CatalogueEntry>& shopCatalogue();

// The localization key of a design's shown name: "shop.design." and the name in lower case.
std::string designNameKey(std::string_view name);

// The shop: the row of designs far below the corridor, the camera that shows it, the
// carousel and the shop screen. Needs the screens built first (it hands the screen to
// the screen manager).
void buildShop(Engine& engine);

}  // namespace tvk
