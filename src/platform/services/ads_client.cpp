/*
 * Works out which part of a window a banner covers. bannerAreaAt takes the height from
 * adaptiveBannerHeight and sets the strip against the top or bottom edge.
 */
#include "platform/services/ads_client.h"

#include <algorithm>

namespace tvk {

namespace {
// In pixels of a 1080 x 1920 layout.
constexpr float kReferenceHeight = 170;
}  // namespace

float adaptiveBannerHeight(int width, int height) {
    // The smaller ratio decides, so a wide window is limited by its height.
    return kReferenceHeight * std::min(float(width) / 1080.f, float(height) / 1920.f);
}

AdArea bannerAreaAt(AdPosition position, int width, int height) {
    float w = float(width), h = float(height);
    float bannerHeight = adaptiveBannerHeight(width, height);
    bool top = position == AdPosition::Top || position == AdPosition::TopLeft ||
               position == AdPosition::TopRight;
    AdArea a;
    // In a window 1000 wide, a right corner covers 400 to 1000 and a left one 0 to 600.
    a.x0 = position == AdPosition::TopRight || position == AdPosition::BottomRight ? 0.4f * w : 0;
    a.x1 = position == AdPosition::TopLeft || position == AdPosition::BottomLeft ? 0.6f * w : w;
    a.y0 = top ? 0 : h - bannerHeight;
    a.y1 = top ? bannerHeight : h;
    return a;
}

}  // namespace tvk
