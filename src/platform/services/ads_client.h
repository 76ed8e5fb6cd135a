#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/frame_polled.h"

namespace tvk {

// Where a banner sits on the screen. The numbers are those that settings and command lines
// hold, so they stay as they are.
enum class AdPosition : int {
    Bottom = 0,
    Top = 1,
    BottomLeft = 2,
    BottomRight = 3,
    TopLeft = 4,
    TopRight = 5
};
inline constexpr int kAdPositionCount = 6;

// A banner view or an interstitial of the client; 0 is none.
using AdHandle = int;

// A part of the window in window pixels, origin at the top left, y growing downwards.
struct AdArea {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The height of a banner that adapts to the window: it grows with the window as a
// 1080 x 1920 layout does, about 64 pixels in 1280 x 720 and 113 in 720 x 1280.
float adaptiveBannerHeight(int width, int height);
// Where a banner at `position` sits in a window of that size: across the whole width at
// the top or the bottom, or over 60 % of it from a corner.
AdArea bannerAreaAt(AdPosition position, int width, int height);

// The mobile ads client: banner views and full-screen interstitials for ad unit
// identifiers. Loading happens on the client's side; the game never waits for it. Answers
// come on the main thread in a later frame, never inside the call that asked. With none
// provided in the engine's services there are no ads at all.
class AdsClient : public FramePolled {
  public:
    virtual ~AdsClient() = default;

    // Starts the client; `done` comes once it is ready.
    virtual void initialize(std::function<void()> done) = 0;

    // A banner view for `unitId`, full width with the height that suits the screen, at
    // `position`. It shows itself once loaded, unless it has been hidden.
    virtual AdHandle createBanner(std::string_view unitId, AdPosition position) = 0;
    // Starts loading with a new ad request that carries no options.
    virtual void loadBanner(AdHandle banner) = 0;
    virtual void showBanner(AdHandle banner) = 0;
    // False (and nothing done) for a banner the client does not know.
    virtual bool hideBanner(AdHandle banner) = 0;
    // The part of a window of that size that the banner on screen covers; empty while none
    // is up. Screens keep their buttons and labels out of it.
    virtual AdArea bannerArea(int width, int height) const = 0;

    virtual AdHandle createInterstitial(std::string_view unitId) = 0;
    virtual void loadInterstitial(AdHandle interstitial) = 0;
    // Shows it if it has loaded; a request for one that has not is ignored.
    virtual void showInterstitial(AdHandle interstitial) = 0;
    // Drops it; if it is on screen it stays until closed.
    virtual void destroyInterstitial(AdHandle interstitial) = 0;
};

}  // namespace tvk
