#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/services/video_client.h"

namespace tvk {

// How one rewarded-video showing ended, as the screens see it.
using ShowResult = VideoOutcome;

// The game's front to the rewarded-video client: shows one video when asked, hands its
// outcome to the caller, and draws the coins a watched video earns. One per scene load.
//
// Scene: an object "VideoRewardAds" with this component and its placement identifier.
class VideoRewardAds : public Behaviour<VideoRewardAds> {
  public:
    static Ref<VideoRewardAds> instance;

    // The reward of a watched video: from the minimum (included) to the maximum (excluded).
    int minCoinsToRewardOnVideoWatched = 75;
    int maxCoinsToRewardOnVideoWatched = 100;
    // Placement of the video at the rewarded-video client; empty: never a video.
    std::string rewardVideoID;

    void onCreate() override;

    // Shows the placement's video if one is ready; `callaBack` then gets the outcome once,
    // after the video has closed. Without a ready video nothing happens at all, and false
    // says so.
    bool ShowRewardedAd(std::function<void(ShowResult)> callaBack);
    // Drawn when a finished outcome arrives, never in advance.
    int GetCoinsToRewardOnVideoWatched();
};

}  // namespace tvk
