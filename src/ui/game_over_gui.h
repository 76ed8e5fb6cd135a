#pragma once

#include <functional>

#include "platform/engine/component.h"
#include "services/video_reward_ads.h"
#include "ui/screen_services.h"

namespace tvk {

class TextLabel;
class Button;
class NoticeLine;
class BoardClient;

// The results of the run, coins for a rewarded video, the shop, sharing, and Play to start
// again.
//
// Scene: the screen's root object "GameOverGUI", inactive at start, carrying this component
// (and usually a GUICanvas); the labels `scoreText`, `highScoreText`, `diamondText`; the coin
// button `GetCoinButton`; the share slot `shareScreen` (empty until sharing exists). The
// video and its reward come from VideoRewardAds; `notice`, the line near the coin button that
// says why a press brought no coins, and what the online board answered about the run. Buttons:
// coin -> OnGetCoinButtonClick, shop -> OnBallShopClick, share -> OnShareButtonClick, free game ->
// OnFreeGameButtonClick, leaderboard -> OnLeaderboardButtonClick, play -> OnPlayButtonClick, home
// -> OnHomeButtonClick.
class GameOverGUI : public Behaviour<GameOverGUI> {
  public:
    static Ref<GameOverGUI> instance;

    Ref<TextLabel> scoreText;
    Ref<TextLabel> highScoreText;
    Ref<TextLabel> diamondText;
    Ref<Button> GetCoinButton;
    Ref<NoticeLine> notice;  // no video, or one that failed or was closed early
    // Over the score: its caption, or NEW BEST in its place when the run beat the best.
    Ref<TextLabel> scoreCaption;
    Ref<TextLabel> newBestText;
    // Plays this run again; shown only while there is a run to play (see watchThisRun).
    Ref<Button> watchButton;
    std::function<void()> watchThisRun;
    std::function<bool()> canWatchThisRun;

    ShareScreen shareScreen;

    void onCreate() override;
    void onEnable() override;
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
    void OnHomeButtonClick();
    void OnWatchButtonClick();
    void Deactivate();

  private:
    void tellBoardNews(BoardClient& board);
    static void handleVideoResult(Engine& engine, ShowResult result);
    // Tells the player on the screen of the current scene load, if it is up.
    static void tell(Engine& engine, const char* key);
};

}  // namespace tvk
