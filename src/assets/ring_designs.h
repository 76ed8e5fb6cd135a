#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/draw_list.h"

namespace tvk {

// The pictures of the shop's ring designs, made by code. Each is an outer ring on a
// transparent square, in its own colours (a white tint shows it as painted).
struct RingDesign {
    std::string_view picture;  // the picture's name
    std::string_view name;     // the name the shop gives it; also its storage key
};

// In catalogue order; the first is the plain default ring.
const std::vector<RingDesign>& ringDesigns();

// The picture of a design by its picture name; null for another name.
std::shared_ptr<PixelImage> makeRingDesignPicture(std::string_view picture);

}  // namespace tvk
