#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/draw_list.h"

namespace tvk {

// A design of the shop's catalogue: its picture, made by code, is an outer ring on a
// transparent square in its own colours (a white tint shows it as painted). A design is
// made whole or not at all: each of its four parts must be given.
struct RingDesign {
    using Painter = std::shared_ptr<PixelImage> (*)();

    constexpr RingDesign(std::string_view picture_, std::string_view name_, int32_t price_,
                         Painter paint_)
        : picture(picture_), name(name_), price(price_), paint(paint_) {}

    std::string_view picture;  // the picture's name
    std::string_view name;     // the name the shop gives it; also the key of its purchase
    int32_t price;             // special points
    Painter paint;             // makes the picture
};

// In shop order; the first is the plain default ring, owned from the start.
const std::vector<RingDesign>& ringDesigns();

// The picture of a design by its picture name; null for another name.
std::shared_ptr<PixelImage> makeRingDesignPicture(std::string_view picture);

}  // namespace tvk
