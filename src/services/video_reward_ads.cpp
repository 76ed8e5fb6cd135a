#include "services/video_reward_ads.h"

#include <memory>

#include "platform/core/random.h"
#include "platform/engine/engine.h"

namespace tvk {

Ref<VideoRewardAds> VideoRewardAds::instance;

// Asking about the placement has the client start loading its video, if it has not yet.
void VideoRewardAds::onCreate() {
    instance = this;
    if (VideoClient* client = engine().services().find<VideoClient>();
        client && !rewardVideoID.empty())
        client->isReady(rewardVideoID);
}

bool VideoRewardAds::ShowRewardedAd(std::function<void(ShowResult)> callaBack) {
    VideoClient* client = engine().services().find<VideoClient>();
    bool ready = client && !rewardVideoID.empty() && client->isReady(rewardVideoID);
    if (engine().tracing()) engine().trace("video", {{"call", "ShowRewardedAd"}, {"ready", ready}});
    if (!ready) return false;
    // A client that answers twice pays once. The callback holds nothing of this scene
    // load: the answer may come after a reload.
    auto answered = std::make_shared<bool>(false);
    client->show(rewardVideoID, [answered, done = std::move(callaBack)](VideoOutcome outcome) {
        if (*answered) return;
        *answered = true;
        if (done) done(outcome);
    });
    return true;
}

int VideoRewardAds::GetCoinsToRewardOnVideoWatched() {
    return engine().sideRandom().range(minCoinsToRewardOnVideoWatched,
                                       maxCoinsToRewardOnVideoWatched);
}

}  // namespace tvk
