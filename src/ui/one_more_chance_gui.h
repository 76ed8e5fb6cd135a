#pragma once

#include "platform/engine/component.h"
#include "services/video_reward_ads.h"

namespace tvk {

// Offers a rewarded video to carry on after a death, or to give up.
//
// Scene: the screen's root object "OneMoreChanceGUI", inactive at start, carrying this
// component (and usually a GUICanvas); the video comes from VideoRewardAds. Buttons: the video
// button -> OnOneMoreChanceButtonClick, the give-up button -> OnGameOverButtonClick.
class OneMoreChanceGUI : public Behaviour<OneMoreChanceGUI> {
  public:
    void Activate();
    void Deactivate();

    void OnOneMoreChanceButtonClick();
    // Every outcome counts as the chance taken: the run goes on either way.
    void HandleShowResult(ShowResult result);
    void OnGameOverButtonClick();
};

}  // namespace tvk
