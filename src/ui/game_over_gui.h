#pragma once

#include "platform/engine/component.h"
#include "services/video_reward_ads.h"
#include "ui/screen_services.h"

namespace tvk {

class TextLabel;
class Button;

// The results of the run, coins for a rewarded video, the shop, sharing, and Play to start
// again.
//
// Scene: the screen's root object "GameOverGUI", inactive at start, carrying this component
// (and usually a GUICanvas); the labels `scoreText`, `highScoreText`, `diamondText`; the coin
// button `GetCoinButton`; the share slot `shareScreen` (empty until sharing exists). The
// video and its reward come from VideoRewardAds. Buttons: coin -> OnGetCoinButtonClick,
// shop -> OnBallShopClick, share -> OnShareButtonClick, free game -> OnFreeGameButtonClick,
// leaderboard -> OnLeaderboardButtonClick, play -> OnPlayButtonClick.
class GameOverGUI : public Behaviour<GameOverGUI> {
  public:
    static Ref<GameOverGUI> instance;

    Ref<TextLabel> scoreText;
    Ref<TextLabel> highScoreText;
    Ref<TextLabel> diamondText;
    Ref<Button> GetCoinButton;

    ShareScreen shareScreen;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // One video per showing of the screen: the button stays off until the screen's buttons
    // are switched on again.
    void OnGetCoinButtonClick();
    void HandleShowResult(ShowResult result);
    void OnBallShopClick();
    void OnShareButtonClick();
    void OnFreeGameButtonClick();
    void OnLeaderboardButtonClick();
    void OnPlayButtonClick();
    void Deactivate();

  private:
    static void handleVideoResult(Engine& engine, ShowResult result);
};

}  // namespace tvk
