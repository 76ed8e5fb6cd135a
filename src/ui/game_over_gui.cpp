#include "ui/game_over_gui.h"

#include <optional>
#include <string>

#include "audio/sounds_manager.h"
#include "game/score_handler.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"
#include "services/ad_networks.h"
#include "services/board_client.h"
#include "ui/gui_manager.h"
#include "ui/main_menu_gui.h"
#include "world/best_marker.h"

namespace tvk {

Ref<GameOverGUI> GameOverGUI::instance;

namespace {
void playMenuButtonSound() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
}
}  // namespace

void GameOverGUI::onCreate() {
    instance = this;
}

void GameOverGUI::onEnable() {
    if (Button* b = watchButton.get())
        b->gameObject().setActive(watchThisRun && canWatchThisRun && canWatchThisRun());
}

// Read every frame, so a reward added while the screen shows appears on the next frame.
void GameOverGUI::onFrame() {
    ScoreHandler* score = ScoreHandler::instance.get();
    if (!score) return;
    if (TextLabel* label = scoreText.get()) label->text = std::to_string(score->score);
    if (TextLabel* label = highScoreText.get()) label->text = std::to_string(score->highScore);
    if (TextLabel* label = diamondText.get()) label->text = std::to_string(score->specialPoints);
    // A run past the best it set out to beat says so where the score's caption stands.
    BestMarker* marker = BestMarker::instance.get();
    bool best = marker && marker->beaten(score->score);
    if (TextLabel* label = newBestText.get(); label && label->gameObject().activeSelf() != best) {
        label->gameObject().setActive(best);
        if (auto* moment = label->gameObject().getComponent<AnimationPlayer>(); moment && best)
            moment->play();
    }
    if (TextLabel* label = scoreCaption.get(); label && label->gameObject().activeSelf() == best)
        label->gameObject().setActive(!best);
    if (BoardClient* board = engine().services().find<BoardClient>()) tellBoardNews(*board);
}

// The online board's answer about this run, or, once a launch, that it cannot be reached.
void GameOverGUI::tellBoardNews(BoardClient& board) {
    const Localization* loc = engine().services().localization;
    NoticeLine* line = notice.get();
    if (!loc || !line || line->showing()) return;
    if (std::optional<BoardRank> rank = board.takeRank()) {
        std::string text(loc->text(rank->today ? "gameover.rank.today" : "gameover.rank.alltime"));
        if (size_t at = text.find("{n}"); at != std::string::npos)
            text.replace(at, 3, std::to_string(rank->rank));
        line->show(text);
    } else if (board.takeOfflineNotice()) {
        line->show(std::string(loc->text("notice.boardoffline")));
    }
}

void GameOverGUI::remapRefs(const RefMap& map) {
    scoreText.remap(map);
    highScoreText.remap(map);
    diamondText.remap(map);
    GetCoinButton.remap(map);
    notice.remap(map);
    scoreCaption.remap(map);
    newBestText.remap(map);
    watchButton.remap(map);
}

// The outcome may come once the screen has gone, even with the scene reloaded, so the
// callback holds what it needs rather than the screen.
void GameOverGUI::OnGetCoinButtonClick() {
    playMenuButtonSound();
    bool shown = false;
    if (VideoRewardAds* video = VideoRewardAds::instance.get()) {
        shown = video->ShowRewardedAd(
            [e = &engine()](ShowResult result) { handleVideoResult(*e, result); });
    }
    if (Button* button = GetCoinButton.get()) button->interactable = false;
    if (!shown) tell(engine(), "notice.novideo");
}

void GameOverGUI::HandleShowResult(ShowResult result) {
    handleVideoResult(engine(), result);
}

// The coins are drawn only once a video has been watched to the end, by the video front
// and into the score keeper of the scene load that is current then.
void GameOverGUI::handleVideoResult(Engine& engine, ShowResult result) {
    int coins = 0;
    switch (result) {
        case ShowResult::Failed:
            engine.log().error("The ad failed to be shown.");
            tell(engine, "notice.videofailed");
            break;
        case ShowResult::Skipped:
            engine.log().debug("The ad was skipped before reaching the end.");
            tell(engine, "notice.videoskipped");
            break;
        case ShowResult::Finished: {
            VideoRewardAds* video = VideoRewardAds::instance.get();
            ScoreHandler* score = ScoreHandler::instance.get();
            if (!video || !score) break;
            coins = video->GetCoinsToRewardOnVideoWatched();
            score->increaseSpecialPoints(coins);
            break;
        }
    }
    if (engine.tracing())
        engine.trace("video", {{"outcome", videoOutcomeName(result)}, {"coins", coins}});
}

void GameOverGUI::tell(Engine& engine, const char* key) {
    GameOverGUI* screen = instance.get();
    if (!screen || !screen->gameObject().activeInHierarchy()) return;
    NoticeLine* line = screen->notice.get();
    const Localization* loc = engine.services().localization;
    if (line && loc) line->show(std::string(loc->text(key)));
}

void GameOverGUI::OnBallShopClick() {
    playMenuButtonSound();
    Deactivate();
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowShopGUI();
}

void GameOverGUI::OnShareButtonClick() {
    playMenuButtonSound();
    traceServiceCall(engine(), "Share", bool(shareScreen));
    if (shareScreen) shareScreen();
}

void GameOverGUI::OnFreeGameButtonClick() {
    playMenuButtonSound();
    if (AdNetworks* ads = AdNetworks::instance.get()) ads->ShowInterstitialOnButtonClick();
    engine().log().debug("Free Game Button Clicked");
}

// The device's board opens over this screen and leads back to it.
void GameOverGUI::OnLeaderboardButtonClick() {
    playMenuButtonSound();
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowBoardGUI();
}

// Another run in one touch: a fresh load of the scene, where the run starts at once, the
// ball waiting for its first touch as after the menu's Play.
void GameOverGUI::OnPlayButtonClick() {
    MainMenuGUI::startRunOnNextLoad();
    engine().reloadScene();
}

// Back to the main menu: a fresh load of the scene opens on it.
void GameOverGUI::OnHomeButtonClick() {
    playMenuButtonSound();
    engine().reloadScene();
}

void GameOverGUI::OnWatchButtonClick() {
    playMenuButtonSound();
    if (watchThisRun) watchThisRun();
}

void GameOverGUI::Deactivate() {
    gameObject().setActive(false);
}

}  // namespace tvk
