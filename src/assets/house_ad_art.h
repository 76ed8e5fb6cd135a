#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "house/house_ads_client.h"
#include "house/house_video_client.h"
#include "platform/render/material.h"
#include "platform/ui/draw_list.h"

namespace tvk {

// The house ads' pictures, all on one sheet so that a banner with its rings draws in one
// batch: a flat white patch (tinted by each image's colour), the banner's strip, a soft
// ball, and the shop's ring designs.
inline constexpr std::string_view kHouseAdSheet = "house_ad_sheet";

struct HouseAdArt {
    std::shared_ptr<const Sprite> plain;  // white; takes the image's colour
    std::shared_ptr<const Sprite> strip;  // the banner's background, stretches sideways
    std::shared_ptr<const Sprite> ball;
    std::vector<std::shared_ptr<const Sprite>> rings;  // the ring designs, catalogue order
};

// Sprites on the sheet, made on first use.
const HouseAdArt& houseAdArt();

// The house ads and video as the game shows them: these pictures, and the texts of the
// game's text tables.
HouseAdsLook houseAdsLook();
HouseVideoLook houseVideoLook();

// The sheet for its name; null for another name.
std::shared_ptr<const PixelImage> houseAdPicture(std::string_view name);

}  // namespace tvk
