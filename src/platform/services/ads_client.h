#pragma once

#include <functional>
#include <string_view>

namespace tvk {

// Where a banner sits on the screen.
enum class AdPosition : int { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// A banner view or an interstitial of the client; 0 is none.
using AdHandle = int;

// The mobile ads client: banner views and full-screen interstitials for ad unit
// identifiers. Loading happens on the client's side; the game never waits for it. Answers
// come on the main thread in a later frame, never inside the call that asked.
class AdsClient {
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

    virtual AdHandle createInterstitial(std::string_view unitId) = 0;
    virtual void loadInterstitial(AdHandle interstitial) = 0;
    // Shows it if it has loaded; a request for one that has not is ignored.
    virtual void showInterstitial(AdHandle interstitial) = 0;
    // Drops it; if it is on screen it stays until closed.
    virtual void destroyInterstitial(AdHandle interstitial) = 0;
};

}  // namespace tvk
