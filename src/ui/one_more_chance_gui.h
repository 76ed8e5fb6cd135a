#pragma once

#include "platform/engine/component.h"
#include "ui/screen_services.h"

namespace tvk {

// Offers a rewarded video to carry on after a death, or to give up.
//
// Scene: the screen's root object "OneMoreChanceGUI", inactive at start, carrying this
// component (and usually a GUICanvas); `rewardedVideo`, the rewarded-video slot (empty: no
// video is ready). Buttons: the video button -> OnOneMoreChanceButtonClick, the give-up
// button -> OnGameOverButtonClick.
class OneMoreChanceGUI : public Behaviour<OneMoreChanceGUI> {
  public:
    RewardedVideo rewardedVideo;

    void Activate();
    void Deactivate();

    void OnOneMoreChanceButtonClick();
    // Every outcome counts as the chance taken: the run goes on either way.
    void HandleShowResult(ShowResult result);
    void OnGameOverButtonClick();
};

}  // namespace tvk
