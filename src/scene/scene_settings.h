#pragma once

#include <string>

namespace tvk {

// The values of the scene that a deployment changes; the command line may override them.
struct SceneSettings {
    // Ad unit identifiers of the banner and the interstitial; empty: that network is off.
    std::string bannerId = "tavrik-banner-main";
    std::string interstitialId = "tavrik-interstitial-gameover";
    // Placement of the rewarded video; empty: no video is ever ready.
    std::string rewardVideoId = "rewardedVideo";
};

}  // namespace tvk
