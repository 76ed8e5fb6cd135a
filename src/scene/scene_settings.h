#pragma once

#include <string>

#include "platform/services/ads_client.h"

namespace tvk {

// The values of the scene that a deployment changes; the command line may override them.
struct SceneSettings {
    // Ad unit identifiers of the banner and the interstitial; empty: that network is off.
    std::string bannerId = "tavrik-banner-main";
    std::string interstitialId = "tavrik-interstitial-gameover";
    // Where the banner goes.
    AdPosition bannersPosition = AdPosition::Bottom;
    // Placement of the rewarded video; empty: no video is ever ready.
    std::string rewardVideoId = "rewardedVideo";
    // The outside services' addresses; none points at a real outside service.
    std::string storeUrl = "https://store.example.org/apps/tavrik";  // the game's store page
    std::string pageUrl = "https://social.example.org/tavrik";       // the game's social page
    std::string appleId = "0";  // store identifier of the other phone edition
    std::string flagEndpoint;   // base address of the remote flag service; empty: none
    std::string bundleId = "com.ZelvantoriumKordFree";  // identifier sent to the flag service
    int rateEverySeconds = 600;  // play seconds before the rate prompt and between two
    // The feel of a smash and a death where the game is seen and heard: the hit-stop, the
    // camera's shake, the flash and the dim. Off, the game plays and draws as headless runs
    // and their reports always have.
    bool feel = false;
};

}  // namespace tvk
