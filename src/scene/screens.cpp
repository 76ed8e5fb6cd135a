#include "scene/screens.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "assets/textures.h"
#include "game/language_choice.h"
#include "platform/core/clock.h"
#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/services/url_opener.h"
#include "platform/ui/animation_clips.h"
#include "platform/ui/canvas.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"
#include "replay/replay_library.h"
#include "replay/replay_viewing.h"
#include "replay/run_streams.h"
#include "scene/layout.h"
#include "scene/palette.h"
#include "scene/scene_settings.h"
#include "scene/screen_kit.h"
#include "scene/settings_screen.h"
#include "scene/texts.h"
#include "services/fb_like_to_unlock.h"
#include "services/share_manager.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/like_us_button.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/replay_viewer_gui.h"
#include "ui/resume_countdown.h"
#include "ui/settings_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

using namespace palette;
using namespace screen_kit;

// Behind the pause and game-over panels.
constexpr Rgba kDim{0.07f, 0.05f, 0.13f, 0.72f};
// The plates that lie over the world: opaque, so that a pillar behind one cannot show
// through it as a notch, and dark enough for light and gold text.
constexpr Rgba kCard{0.17f, 0.15f, 0.26f, 1};
// Behind the pop-up's texts, which show over the open sky.
constexpr Rgba kPlate = kCard;
constexpr const char* kPopupClip = "PointPopup";
constexpr const char* kNewBestClip = "NewBest";
// Behind the board: it covers the screen it opens over.
constexpr Rgba kBoardBackdrop{0.10f, 0.08f, 0.18f, 1};

// Tells the player `key`'s text on `line`, if that screen's line is still there.
void tell(Engine& e, NoticeLine* line, const char* key) {
    const Localization* loc = e.services().localization;
    if (line && loc) line->show(std::string(loc->text(key)));
}

// NEW BEST bursts in past its size, settles, and swells once more.
void registerNewBestClip() {
    if (AnimationClips::find(kNewBestClip)) return;
    AnimationClips::add(kNewBestClip, {{0.0f, {0.3f, 0.3f, 1}, 1},
                                       {0.18f, {1.25f, 1.25f, 1}, 1},
                                       {0.32f, {1, 1, 1}, 1},
                                       {0.60f, {1, 1, 1}, 1},
                                       {0.75f, {1.12f, 1.12f, 1}, 1},
                                       {0.90f, {1, 1, 1}, 1}});
}

void registerPopupClip() {
    if (AnimationClips::find(kPopupClip)) return;
    // Shown whole from its first frame to its last: faded in or out, its texts would grey
    // into the sky behind. Two keys at one time make a step.
    AnimationClips::add(kPopupClip, {{0.0f, {0.5f, 0.5f, 1}, 1},
                                     {0.12f, {1.15f, 1.15f, 1}, 1},
                                     {0.24f, {1, 1, 1}, 1},
                                     {0.70f, {1, 1, 1}, 1},
                                     {0.90f, {1.05f, 1.05f, 1}, 1},
                                     {0.90f, {1.05f, 1.05f, 1}, 0}});
}

// Main menu, on a card that keeps it readable over the sky and the pillars alike.
// In landscape the card keeps to the middle and the small buttons make one row below it,
// the rate button under Play.
// In portrait the card spans the same fractions of the height as what it holds, so a
// window taller than the reference does not leave the title standing out of its top.
MainMenuGUI* buildMainMenu(Engine& e) {
    ScreenBuilder b(e);
    GameObject* card =
        landscape(b.part("Card", {{0.5f, 0.585f}, {1020, 0}}), mid({0, 60}, {960, 760}));
    auto* cardRect = card->getComponent<RectTransform>();
    cardRect->anchorMin.y = 0.30f;
    cardRect->anchorMax.y = 0.87f;
    card->addComponent<Image>()->color = kCard;
    landscape(b.label("Title", "menu.title", {{0.5f, 0.80f}, {1000, 240}}, 170, kLight, 0),
              mid({0, 330}, {900, 200}));
    TextLabel* best =
        landscape(b.label("HighScoreText", "menu.best", {{0.5f, 0.69f}, {900, 100}}, 70, kLight, 1),
                  mid({0, 175}, {900, 90}));
    TextLabel* games = landscape(
        b.label("GamesPlayedText", "menu.games", {{0.5f, 0.64f}, {900, 80}}, 50, kLight, 2),
        mid({0, 95}, {900, 70}));
    Button* play = landscape(
        b.button("PlayButton", "menu.play", {{0.5f, 0.50f}, {600, 200}}, 96, kPlayButton, 3),
        mid({0, -60}, {600, 190}));
    TextLabel* menuHint =
        landscape(b.label("Hint", "menu.hint", {{0.5f, 0.39f}, {1000, 80}}, 46, kLight, 4),
                  mid({0, -235}, {920, 80}));
    Button* shop = landscape(b.button("ShopButton", "menu.shop", {{0.2f, 0.12f}, {290, 130}}, 44,
                                      kButton, 5, "menu.row"),
                             {{0.2f, 0}, {420, 130}, {0, 110}});
    Button* rate = landscape(b.button("RateButton", "menu.rate", {{0.5f, 0.12f}, {290, 130}}, 44,
                                      kButton, 6, "menu.row"),
                             {{0.5f, 0}, {420, 130}, {0, 110}});
    Button* free = landscape(b.button("FreeGameButton", "menu.freegame",
                                      {{0.8f, 0.12f}, {290, 130}}, 44, kButton, 7, "menu.row"),
                             {{0.8f, 0}, {420, 130}, {0, 110}});
    // The like button, a little below the card (in landscape, to the right of Play), leaves
    // for good once the page is liked.
    Button* like = landscape(b.button("LikeButton", "menu.like", {{0.5f, 0.245f}, {420, 130}}, 44,
                                      kButton, 8, "menu.row"),
                             mid({720, -60}, {420, 130}));
    auto* likeUs = like->gameObject().addComponent<LikeUsButton>();
    likeUs->descriptionText = like->gameObject().getComponentInChildren<TextLabel>();
    likeUs->animationVelocity = 0.25f;
    // Between the like button and the row (in landscape, over the hint between Play and Rate):
    // a page that the rate or like button could not open is told here.
    Ref<NoticeLine> menuNotice = landscape(b.notice("Notice", {{0.5f, 0.1835f}, {1000, 80}}, 40),
                                           mid({0, -235}, {1000, 80}));
    // The notice may lie over the hint (in landscape), which steps aside while it is up.
    menuNotice->covers = &menuHint->gameObject();
    like->addListener([&e, menuNotice] {
        if (FBLikeToUnlock* page = FBLikeToUnlock::instance.get())
            page->LikePage([&e, menuNotice] { tell(e, menuNotice.get(), "notice.openfailed"); });
    });
    // The day's corridor, the settings and the best run kept: in portrait a row over the
    // card; in landscape the top corners, the settings under the best run.
    Button* daily = landscape(b.button("DailyButton", "menu.daily", {{0.17f, 0.93f}, {320, 130}},
                                       44, kPlayButton, 9, "menu.corners"),
                              top(0, {210, -100}, {340, 130}));
    Button* settings =
        landscape(b.button("SettingsButton", "settings.open", {{0.5f, 0.93f}, {320, 130}}, 44,
                           kButton, 9, "menu.corners"),
                  top(1, {-210, -260}, {340, 130}));
    Button* bestRun =
        landscape(b.button("BestRunButton", "menu.bestrun", {{0.83f, 0.93f}, {320, 130}}, 44,
                           kButton, 9, "menu.corners"),
                  top(1, {-210, -100}, {340, 130}));
    GameObject* menu = b.screen("MainMenuGUI", 10);
    auto* mainMenu = menu->addComponent<MainMenuGUI>();
    mainMenu->highscoreText = best;
    mainMenu->gamesPlayedText = games;
    mainMenu->notice = menuNotice;
    mainMenu->dailyButton = daily;
    mainMenu->bestRunButton = bestRun;
    mainMenu->storeUrl = SceneSettings{}.storeUrl;  // the scene's settings may set another
    mainMenu->openUrl = [&e, menuNotice](const std::string& url) {
        UrlOpener* opener = e.services().find<UrlOpener>();
        if (!opener) return;
        opener->open(url, [&e, menuNotice](bool opened) {
            if (!opened) tell(e, menuNotice.get(), "notice.openfailed");
        });
    };
    onClick(play, mainMenu, &MainMenuGUI::OnPlayButtonClick);
    onClick(shop, mainMenu, &MainMenuGUI::OnShopButtonClick);
    onClick(rate, mainMenu, &MainMenuGUI::OnRateButtonClick);
    onClick(free, mainMenu, &MainMenuGUI::OnFreeGameButtonClick);
    onClick(settings, mainMenu, &MainMenuGUI::OnSettingsButtonClick);
    onClick(daily, mainMenu, &MainMenuGUI::OnDailyButtonClick);
    onClick(bestRun, mainMenu, &MainMenuGUI::OnBestRunButtonClick);
    return mainMenu;
}

// In-game display: no pop-in, it must be readable at once.
// The numbers stay inside their panels, shrinking if they must; the special points
// carry their gem.
// Everything hangs from the top edge; in portrait the two buttons are stacked in the top
// left corner, in landscape they stand side by side.
InGameGUI* buildInGameDisplay(Engine& e) {
    ScreenBuilder b(e);
    b.part("PointsPanel", top(1, {-140, -95}, {240, 100}))->addComponent<Image>()->color = kCard;
    b.part("ScorePanel", top(0.5f, {0, -140}, {520, 170}))->addComponent<Image>()->color = kCard;
    TextLabel* distance =
        b.label("ScoreText", nullptr, top(0.5f, {0, -140}, {480, 150}), 120, kLight);
    b.part("SpecialPointsIcon", top(1, {-218, -95}, {64, 64}))->addComponent<Image>()->sprite =
        sprite(kSpecialPoint);
    TextLabel* points =
        b.label("SpecialPointsText", nullptr, top(1, {-104, -95}, {140, 90}), 64, kGold);
    points->alignment = TextAlignment::Left;
    Button* pause = b.button("PauseButton", "ingame.pause", top(0, {145, -95}, {240, 130}), 40,
                             kButton, -1, "ingame.buttons");
    Button* help =
        landscape(b.button("TutorialButton", "ingame.tutorial", top(0, {145, -255}, {240, 130}), 40,
                           kButton, -1, "ingame.buttons"),
                  top(0, {415, -95}, {240, 130}));
    // How to start, until the first touch; then, after a pause, the count back into the run.
    TextLabel* hint =
        landscape(b.label("HintText", "ingame.hint", {{0.5f, 0.62f}, {900, 110}}, 70, kLight),
                  mid({0, 150}, {900, 110}));
    hint->plate = kPlate;
    TextLabel* count =
        landscape(b.label("CountdownText", nullptr, {{0.5f, 0.55f}, {400, 300}}, 260, kLight),
                  mid({0, 0}, {400, 300}));
    count->plate = kPlate;
    count->gameObject().setActive(false);
    GameObject* inGame = b.screen("InGameGUI", 0, false);
    inGame->getComponent<Canvas>()->navigable = false;
    auto* inGameGui = inGame->addComponent<InGameGUI>();
    inGameGui->scoreText = distance;
    inGameGui->specialPointsText = points;
    inGameGui->hintText = hint;
    inGame->addComponent<ResumeCountdown>()->countText = count;
    onClick(pause, inGameGui, &InGameGUI::OnPauseButtonClick);
    onClick(help, inGameGui, &InGameGUI::OnTutorialButtonClick);
    inGame->setActive(false);
    return inGameGui;
}

// The point pop-up; its own label carries the "+" text, and the clip moves and fades it.
// Both texts on plates of their own: the pop-up shows over the open sky.
void buildPopup(Engine& e) {
    ScreenBuilder b(e);
    TextLabel* message = b.label("MessageText", nullptr, {{0.5f, 0.60f}, {900, 90}}, 60, kLight);
    message->plate = kPlate;
    GameObject* popup = b.screen("IncreaseText", 5, false);
    auto* plus = popup->addComponent<TextLabel>();
    plus->fontSize = 130;
    plus->color = kGold;
    plus->plate = kPlate;
    popup->getComponent<RectTransform>()->anchorMin = {0.5f, 0.70f};
    popup->getComponent<RectTransform>()->anchorMax = {0.5f, 0.70f};
    popup->getComponent<RectTransform>()->sizeDelta = {600, 160};
    popup->getComponent<CanvasRenderer>()->SetAlpha(0);
    auto* anim = popup->addComponent<AnimationPlayer>();
    anim->clip = kPopupClip;
    anim->clipLength = 0.9f;
    auto* increase = popup->addComponent<IncreaseText>();
    increase->messageText = message;
    increase->anim = anim;
    if (Localization* loc = e.services().localization) {
        for (const char* key : {"popup.smash2", "popup.smash3", "popup.smash4"}) {
            increase->messages.emplace_back(loc->text(key));
        }
    }
}

// Pause. It and the tutorial stop the game clock, and effects stand still at time
// scale 0: their parts show at once, without pop-in.
PauseGUI* buildPause(Engine& e) {
    ScreenBuilder b(e);
    b.panel("Backdrop", kDim);
    landscape(b.label("Title", "pause.title", {{0.5f, 0.70f}, {900, 160}}, 120, kLight, -1),
              mid({0, 300}, {900, 160}));
    Button* resume = landscape(
        b.button("CloseButton", "pause.resume", {{0.5f, 0.52f}, {560, 170}}, 80, kPlayButton, -1),
        mid({0, 60}, {560, 170}));
    Button* pauseHome = landscape(b.button("HomeButton", "pause.home", {{0.3f, 0.36f}, {340, 130}},
                                           50, kButton, -1, "pause.row"),
                                  mid({-230, -180}, {340, 130}));
    Button* pauseSound =
        landscape(b.button("SoundButton", "pause.sound", {{0.7f, 0.36f}, {340, 130}}, 50, kButton,
                           -1, "pause.row"),
                  mid({230, -180}, {340, 130}));
    Button* pauseSettings =
        landscape(b.button("SettingsButton", "settings.open", {{0.5f, 0.27f}, {420, 130}}, 50,
                           kButton, -1, "pause.row"),
                  mid({0, -340}, {420, 130}));
    GameObject* pauseRoot = b.screen("PauseGUI", 20);
    pauseRoot->getComponent<Canvas>()->blocksPresses = true;
    auto* pauseGui = pauseRoot->addComponent<PauseGUI>();
    pauseGui->soundButton = pauseSound;
    pauseGui->soundEnabledImage = sprite(kSoundOn);
    pauseGui->soundDisabledImage = sprite(kSoundOff);
    resume->cancel = true;  // a second Escape resumes
    onClick(resume, pauseGui, &PauseGUI::OnCloseButtonClick);
    onClick(pauseHome, pauseGui, &PauseGUI::onHomeButtonClick);
    onClick(pauseSound, pauseGui, &PauseGUI::OnSoundButtonClick);
    onClick(pauseSettings, pauseGui, &PauseGUI::OnSettingsButtonClick);
    pauseRoot->setActive(false);
    return pauseGui;
}

// Tutorial.
TutorialGUI* buildTutorial(Engine& e) {
    ScreenBuilder b(e);
    b.panel("Backdrop", kDim);
    landscape(b.label("Title", "tutorial.title", {{0.5f, 0.80f}, {1000, 150}}, 100, kLight, -1),
              mid({0, 390}, {1000, 130}));
    const char* steps[] = {"tutorial.touch", "tutorial.hold", "tutorial.release", "tutorial.rings",
                           "tutorial.ground"};
    // The five lines are one text: one size for all, the one the longest fits at.
    for (int i = 0; i < 5; ++i) {
        TextLabel* step = b.label("Step", steps[i],
                                  {{0.5f, 0.68f - 0.065f * float(i)}, {1000, 100}}, 50, kLight, -1);
        step->sizeGroup = "tutorial.steps";
        landscape(step, mid({0, 260 - 100 * float(i)}, {1400, 90}));
    }
    // In landscape the three buttons make one row under the steps.
    Button* gotIt = landscape(
        b.button("CloseButton", "tutorial.close", {{0.5f, 0.30f}, {560, 170}}, 80, kPlayButton, -1),
        mid({0, -330}, {560, 150}));
    Button* tutHome = landscape(b.button("HomeButton", "tutorial.home", {{0.3f, 0.16f}, {340, 130}},
                                         50, kButton, -1, "tutorial.row"),
                                mid({-520, -330}, {340, 130}));
    Button* tutSound =
        landscape(b.button("SoundButton", "tutorial.sound", {{0.7f, 0.16f}, {340, 130}}, 50,
                           kButton, -1, "tutorial.row"),
                  mid({520, -330}, {340, 130}));
    GameObject* tutorialRoot = b.screen("TutorialGUI", 21);
    tutorialRoot->getComponent<Canvas>()->blocksPresses = true;
    auto* tutorial = tutorialRoot->addComponent<TutorialGUI>();
    tutorial->soundButton = tutSound;
    tutorial->soundEnabledImage = sprite(kSoundOn);
    tutorial->soundDisabledImage = sprite(kSoundOff);
    gotIt->cancel = true;
    onClick(gotIt, tutorial, &TutorialGUI::OnCloseButtonClick);
    onClick(tutHome, tutorial, &TutorialGUI::onHomeButtonClick);
    onClick(tutSound, tutorial, &TutorialGUI::OnSoundButtonClick);
    tutorialRoot->setActive(false);
    return tutorial;
}

// Game over.
GameOverGUI* buildGameOver(Engine& e) {
    ScreenBuilder b(e);
    b.panel("Backdrop", kDim);
    // In landscape the run's results make the left column and the buttons the right one,
    // play again the nearest to the middle, where the keyboard's focus first lands.
    landscape(b.label("Title", "gameover.title", {{0.5f, 0.82f}, {1000, 160}}, 120, kLight, 0),
              mid({0, 380}, {1000, 160}));
    TextLabel* scoreCaption = landscape(
        b.label("ScoreCaption", "gameover.score", {{0.5f, 0.73f}, {600, 70}}, 50, kLight, 1),
        mid({-480, 250}, {600, 70}));
    // In the caption's place when the run beat its best.
    TextLabel* newBest =
        landscape(b.label("NewBestText", "gameover.newbest", {{0.5f, 0.73f}, {900, 80}}, 60, kGold),
                  mid({-480, 250}, {820, 80}));
    newBest->plate = kPlate;
    auto* moment = newBest->gameObject().addComponent<AnimationPlayer>();
    moment->clip = kNewBestClip;
    moment->clipLength = 0.9f;
    newBest->gameObject().setActive(false);
    TextLabel* score =
        landscape(b.label("ScoreText", nullptr, {{0.5f, 0.665f}, {700, 150}}, 140, kLight, 2),
                  mid({-480, 140}, {700, 150}));
    landscape(b.label("BestCaption", "gameover.best", {{0.35f, 0.58f}, {300, 60}}, 44, kLight, 3),
              mid({-640, -10}, {300, 60}));
    TextLabel* high =
        landscape(b.label("HighScoreText", nullptr, {{0.35f, 0.54f}, {300, 80}}, 70, kLight, 4),
                  mid({-640, -80}, {300, 80}));
    // The gem stands over the special points as the caption stands over the best score.
    GameObject* gem =
        landscape(b.part("DiamondIcon", {{0.65f, 0.58f}, {60, 60}}), mid({-320, -10}, {60, 60}));
    gem->addComponent<Image>()->sprite = sprite(kSpecialPoint);
    popIn(gem, 3);
    TextLabel* diamonds =
        landscape(b.label("DiamondText", nullptr, {{0.65f, 0.54f}, {300, 80}}, 70, kGold, 5),
                  mid({-320, -80}, {300, 80}));
    Button* again = landscape(
        b.button("PlayButton", "gameover.play", {{0.5f, 0.40f}, {640, 190}}, 84, kPlayButton, 6),
        mid({480, 60}, {640, 170}));
    Button* coins = landscape(
        b.button("GetCoinButton", "gameover.getcoins", {{0.5f, 0.28f}, {560, 130}}, 52, kButton, 7),
        mid({480, -115}, {560, 130}));
    Button* overShop =
        landscape(b.button("ShopButton", "gameover.shop", {{0.3f, 0.19f}, {380, 130}}, 40, kButton,
                           8, "gameover.row"),
                  mid({275, -270}, {380, 130}));
    Button* share = landscape(b.button("ShareButton", "gameover.share", {{0.7f, 0.19f}, {380, 130}},
                                       40, kButton, 9, "gameover.row"),
                              mid({685, -270}, {380, 130}));
    Button* overFree =
        landscape(b.button("FreeGameButton", "gameover.freegame", {{0.3f, 0.10f}, {380, 130}}, 40,
                           kButton, 10, "gameover.row"),
                  mid({275, -425}, {380, 130}));
    // In a top corner, away from the results and from play again: back to the main menu.
    Button* home = landscape(b.button("HomeButton", "gameover.home", {{0.15f, 0.93f}, {260, 130}},
                                      40, kButton, 12, "gameover.corners"),
                             top(0, {170, -100}, {260, 130}));
    Button* board =
        landscape(b.button("LeaderboardButton", "gameover.leaderboard", {{0.7f, 0.10f}, {380, 130}},
                           40, kButton, 11, "gameover.row"),
                  mid({685, -425}, {380, 130}));
    // In the other top corner: this run played again.
    Button* watch =
        landscape(b.button("WatchButton", "gameover.watch", {{0.85f, 0.93f}, {260, 130}}, 40,
                           kButton, 12, "gameover.corners"),
                  top(1, {-170, -100}, {260, 130}));
    // Over the coin button (in landscape, under the results): why a press on it brought no
    // coins.
    NoticeLine* overNotice = b.notice("Notice", {{0.5f, 0.332f}, {1000, 64}}, 38);
    landscape(overNotice, mid({-480, -250}, {820, 80}));
    GameObject* over = b.screen("GameOverGUI", 15);
    auto* gameOver = over->addComponent<GameOverGUI>();
    gameOver->scoreText = score;
    gameOver->highScoreText = high;
    gameOver->diamondText = diamonds;
    gameOver->GetCoinButton = coins;
    gameOver->notice = overNotice;
    gameOver->scoreCaption = scoreCaption;
    gameOver->newBestText = newBest;
    gameOver->watchButton = watch;
    gameOver->shareScreen = [] {
        if (ShareManager* sharing = ShareManager::instance.get()) sharing->share();
    };
    onClick(again, gameOver, &GameOverGUI::OnPlayButtonClick);
    onClick(coins, gameOver, &GameOverGUI::OnGetCoinButtonClick);
    onClick(overShop, gameOver, &GameOverGUI::OnBallShopClick);
    onClick(share, gameOver, &GameOverGUI::OnShareButtonClick);
    onClick(overFree, gameOver, &GameOverGUI::OnFreeGameButtonClick);
    onClick(board, gameOver, &GameOverGUI::OnLeaderboardButtonClick);
    onClick(home, gameOver, &GameOverGUI::OnHomeButtonClick);
    onClick(watch, gameOver, &GameOverGUI::OnWatchButtonClick);
    over->setActive(false);
    return gameOver;
}

// One more chance: nothing in the run flow opens it yet.
OneMoreChanceGUI* buildOneMoreChance(Engine& e) {
    ScreenBuilder b(e);
    b.panel("Backdrop", kDim);
    landscape(b.label("Title", "chance.title", {{0.5f, 0.70f}, {1000, 150}}, 100, kLight, 0),
              mid({0, 260}, {1200, 150}));
    landscape(b.label("Question", "chance.question", {{0.5f, 0.60f}, {1000, 100}}, 56, kLight, 1),
              mid({0, 120}, {1200, 100}));
    Button* cont = landscape(b.button("ContinueButton", "chance.continue",
                                      {{0.5f, 0.45f}, {600, 170}}, 70, kPlayButton, 2),
                             mid({0, -60}, {600, 170}));
    Button* giveUp = landscape(
        b.button("GiveUpButton", "chance.giveup", {{0.5f, 0.32f}, {480, 130}}, 50, kButton, 3),
        mid({0, -240}, {480, 130}));
    GameObject* chanceRoot = b.screen("OneMoreChanceGUI", 22);
    auto* chance = chanceRoot->addComponent<OneMoreChanceGUI>();
    onClick(cont, chance, &OneMoreChanceGUI::OnOneMoreChanceButtonClick);
    onClick(giveUp, chance, &OneMoreChanceGUI::OnGameOverButtonClick);
    chanceRoot->setActive(false);
    return chance;
}

// The board. In portrait the tabs stand in two rows over the rows and the page buttons under
// them; in landscape the title, the name, the player's standing, the tabs and the buttons make
// a column on the left and the rows the right. The device's tabs are on the first row of
// tabs, the online board's on the second.
BoardGUI* buildBoard(Engine& e) {
    // Columns of a row, as fractions of its width: date, distance, score, WATCH; on the
    // online tabs rank and name in the place of date and distance.
    constexpr float kDateAt = 0.16f, kDistanceAt = 0.44f, kScoreAt = 0.665f, kWatchAt = 0.87f;
    constexpr float kRankAt = 0.06f, kNameAt = 0.345f;
    // The player's own row on an online tab.
    constexpr Rgba kMyRow{0.33f, 0.25f, 0.50f, 1};
    ScreenBuilder b(e);
    b.panel("Backdrop", kBoardBackdrop);
    landscape(b.label("Title", "gameover.leaderboard", {{0.5f, 0.945f}, {1000, 110}}, 84, kLight),
              mid({-640, 420}, {560, 110}));
    TextLabel* name =
        landscape(b.label("PlayerName", nullptr, {{0.5f, 0.893f}, {1000, 70}}, 46, kGold),
                  mid({-640, 320}, {560, 70}));
    GameObject* standing =
        landscape(b.part("Standing", {{0.5f, 0.853f}, {1000, 56}}), mid({-640, 258}, {560, 50}));
    TextLabel* standingText = b.label("StandingText", nullptr, {{0.5f, 0.5f}, {0, 0}}, 38, kLight);
    NoticeLine* notice = landscape(b.notice("Notice", {{0.5f, 0.853f}, {1000, 56}}, 38),
                                   mid({-640, 258}, {560, 50}));
    notice->covers = standing;
    Button* today = landscape(b.button("TodayButton", "board.today", {{0.26f, 0.795f}, {480, 130}},
                                       44, kButton, -1, "board.tabs"),
                              mid({-792, 150}, {300, 130}));
    Button* allTime =
        landscape(b.button("AllTimeButton", "board.alltime", {{0.74f, 0.795f}, {480, 130}}, 44,
                           kButton, -1, "board.tabs"),
                  mid({-468, 150}, {300, 130}));
    Button* onlineToday =
        landscape(b.button("OnlineTodayButton", "board.onlinetoday", {{0.26f, 0.715f}, {480, 130}},
                           44, kButton, -1, "board.tabs"),
                  mid({-792, -5}, {300, 130}));
    Button* onlineAllTime =
        landscape(b.button("OnlineAllTimeButton", "board.onlinealltime",
                           {{0.74f, 0.715f}, {480, 130}}, 44, kButton, -1, "board.tabs"),
                  mid({-468, -5}, {300, 130}));
    GameObject* header =
        landscape(b.part("Header", {{0.5f, 0.664f}, {1040, 50}}), mid({330, 420}, {1200, 60}));
    GameObject* onlineHeader = landscape(b.part("OnlineHeader", {{0.5f, 0.664f}, {1040, 50}}),
                                         mid({330, 420}, {1200, 60}));
    std::vector<std::pair<GameObject*, GameObject*>> headerParts;
    for (auto [key, at, width, parent] :
         {std::tuple{"board.date", kDateAt, 260.f, header},
          std::tuple{"board.distance", kDistanceAt, 260.f, header},
          std::tuple{"board.score", kScoreAt, 260.f, header},
          std::tuple{"board.rank", kRankAt, 120.f, onlineHeader},
          std::tuple{"board.name", kNameAt, 460.f, onlineHeader},
          std::tuple{"board.score", kScoreAt, 170.f, onlineHeader}}) {
        TextLabel* t = b.label("Column", key, {{at, 0.5f}, {width, 50}}, 36, kLight);
        t->sizeGroup = "board.header";
        headerParts.push_back({&t->gameObject(), parent});
    }
    std::array<BoardGUI::Row, BoardGUI::kRowsPerPage> rows;
    std::vector<std::pair<GameObject*, std::vector<GameObject*>>> rowParts;
    for (int k = 0; k < BoardGUI::kRowsPerPage; ++k) {
        GameObject* row =
            landscape(b.part("Row", {{0.5f, 0.612f - 0.079f * float(k)}, {1040, 140}}),
                      mid({330, 300 - 155 * float(k)}, {1200, 140}));
        row->addComponent<Image>()->color = kCard;
        BoardGUI::Row& r = rows[size_t(k)];
        r.root = row;
        r.dateText = b.label("Date", nullptr, {{kDateAt, 0.5f}, {300, 80}}, 46, kLight);
        r.distanceText = b.label("Distance", nullptr, {{kDistanceAt, 0.5f}, {240, 80}}, 46, kLight);
        r.rankText = b.label("Rank", nullptr, {{kRankAt, 0.5f}, {120, 80}}, 46, kLight);
        r.nameText = b.label("Name", nullptr, {{kNameAt, 0.5f}, {460, 80}}, 40, kLight);
        // A name stays on one line, as long as the board lets it be.
        r.nameText->fit = TextFit::Shrink;
        r.scoreText = b.label("Score", nullptr, {{kScoreAt, 0.5f}, {170, 80}}, 46, kGold);
        r.watchButton = b.button("WatchButton", "board.watch", {{kWatchAt, 0.5f}, {250, 130}}, 40,
                                 kButton, -1, "board.watch");
        rowParts.push_back({row,
                            {&r.dateText->gameObject(), &r.distanceText->gameObject(),
                             &r.rankText->gameObject(), &r.nameText->gameObject(),
                             &r.scoreText->gameObject(), &r.watchButton->gameObject()}});
    }
    TextLabel* emptyLine =
        landscape(b.label("EmptyText", "board.emptytoday", {{0.5f, 0.55f}, {1000, 90}}, 48, kLight),
                  mid({330, 150}, {1200, 90}));
    Button* previous = landscape(b.button("PreviousButton", "board.previous",
                                          {{0.25f, 0.215f}, {160, 130}}, 50, kButton, -1),
                                 mid({-820, -190}, {160, 130}));
    TextLabel* pageLine =
        landscape(b.label("PageText", nullptr, {{0.5f, 0.215f}, {300, 80}}, 44, kLight),
                  mid({-640, -190}, {180, 80}));
    Button* next = landscape(
        b.button("NextButton", "board.next", {{0.75f, 0.215f}, {160, 130}}, 50, kButton, -1),
        mid({-460, -190}, {160, 130}));
    Button* back = landscape(
        b.button("BackButton", "board.back", {{0.5f, 0.10f}, {460, 130}}, 50, kPlayButton, -1),
        mid({-640, -380}, {460, 130}));
    GameObject* root = b.screen("BoardGUI", 18, false);
    root->getComponent<Canvas>()->blocksPresses = true;
    // The standing fills its line; the notice takes the line's place while it is up.
    standingText->gameObject().setParent(standing, false);
    if (auto* r = standingText->gameObject().getComponent<RectTransform>()) {
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
    }
    for (auto [part, parent] : headerParts)
        part->setParent(parent, false);
    for (auto& [row, parts] : rowParts) {
        for (GameObject* part : parts)
            part->setParent(row, false);
    }
    auto* board = root->addComponent<BoardGUI>();
    board->playerNameText = name;
    board->pageText = pageLine;
    board->emptyText = emptyLine;
    board->todayButton = today;
    board->allTimeButton = allTime;
    board->onlineTodayButton = onlineToday;
    board->onlineAllTimeButton = onlineAllTime;
    board->header = header;
    board->onlineHeader = onlineHeader;
    board->standing = standing;
    board->standingText = standingText;
    board->notice = notice;
    board->previousButton = previous;
    board->nextButton = next;
    board->rows = rows;
    board->tabColor = kButton;
    board->currentTabColor = kPlayButton;
    board->rowColor = kCard;
    board->myRowColor = kMyRow;
    back->cancel = true;
    onClick(today, board, &BoardGUI::OnTodayClick);
    onClick(allTime, board, &BoardGUI::OnAllTimeClick);
    onClick(onlineToday, board, &BoardGUI::OnOnlineTodayClick);
    onClick(onlineAllTime, board, &BoardGUI::OnOnlineAllTimeClick);
    onClick(previous, board, &BoardGUI::OnPreviousPageClick);
    onClick(next, board, &BoardGUI::OnNextPageClick);
    onClick(back, board, &BoardGUI::OnBackButtonClick);
    for (int k = 0; k < BoardGUI::kRowsPerPage; ++k) {
        Ref<BoardGUI> ref = board;
        rows[size_t(k)].watchButton->addListener([ref, k] {
            if (BoardGUI* target = ref.get()) target->OnWatchClick(k);
        });
    }
    root->setActive(false);
    return board;
}

// Over a replay played in the world: the distance where the run's display has it, the badge
// under it (in landscape, in the top left corner), the controls in a row at the bottom.
ReplayViewerGUI* buildReplayViewer(Engine& e) {
    ScreenBuilder b(e);
    TextLabel* badge =
        landscape(b.label("BadgeText", "replay.badge", top(0.5f, {0, -275}, {420, 80}), 50, kGold),
                  top(0, {185, -95}, {310, 100}));
    badge->plate = kPlate;
    b.part("ScorePanel", top(0.5f, {0, -140}, {520, 170}))->addComponent<Image>()->color = kCard;
    TextLabel* distance =
        b.label("DistanceText", nullptr, top(0.5f, {0, -140}, {480, 150}), 120, kLight);
    TextLabel* message =
        landscape(b.label("MessageText", nullptr, {{0.5f, 0.55f}, {1000, 200}}, 50, kLight),
                  mid({0, 60}, {1400, 160}));
    message->plate = kPlate;
    message->gameObject().setActive(false);
    Button* speed = landscape(b.button("SpeedButton", "replay.speed", {{0.2f, 0.08f}, {290, 130}},
                                       50, kButton, -1, "replay.row"),
                              mid({-520, -420}, {340, 130}));
    Button* skip = landscape(b.button("SkipButton", "replay.skip", {{0.5f, 0.08f}, {290, 130}}, 50,
                                      kButton, -1, "replay.row"),
                             mid({0, -420}, {420, 130}));
    Button* back = landscape(b.button("BackButton", "board.back", {{0.8f, 0.08f}, {290, 130}}, 50,
                                      kPlayButton, -1, "replay.row"),
                             mid({520, -420}, {340, 130}));
    back->cancel = true;
    GameObject* root = b.screen("ReplayViewerGUI", 19, false);
    // Every press lands here: the replay's own pointer is all the game sees.
    root->getComponent<Canvas>()->blocksPresses = true;
    auto* viewer = root->addComponent<ReplayViewerGUI>();
    viewer->badgeText = badge;
    viewer->distanceText = distance;
    viewer->messageText = message;
    viewer->speedButton = speed;
    viewer->skipButton = skip;
    viewer->backButton = back;
    onClick(speed, viewer, &ReplayViewerGUI::OnSpeedButtonClick);
    onClick(skip, viewer, &ReplayViewerGUI::OnSkipButtonClick);
    onClick(back, viewer, &ReplayViewerGUI::OnBackButtonClick);
    root->setActive(false);
    return viewer;
}

// The day a run begun now belongs to.
std::string today(Engine& e) {
    return utcDate(e.services().clock ? e.services().clock->utcSeconds() : 0);
}

BoardEntry boardEntry(const ReplaySummary& run) {
    std::string date = run.date.empty() ? utcDate(run.recordedAt) : run.date;
    return {date, run.distance, run.score, run.id};
}

// Plays the kept run `id` in the viewer; false when there is no viewer or no such run.
bool watchKept(Engine& e, const std::string& id) {
    ReplayViewing* viewer = e.services().find<ReplayViewing>();
    Replay replay;
    if (!viewer || !ReplayLibrary(e.prefs()).load(id, replay)) return false;
    viewer->watch(replay);
    return true;
}

// The board and the menu read the runs this device keeps, and WATCH plays them where there
// is a viewer; the menu's DAILY plays the day's corridor in a fresh load, where the run
// starts at once.
void connectKeptRuns(Engine& e, MainMenuGUI& menu, BoardGUI& board, GameOverGUI& over) {
    board.entries = [&e](BoardGUI::Tab tab) {
        ReplayLibrary library(e.prefs());
        std::vector<ReplaySummary> runs =
            tab == BoardGUI::Tab::today ? library.ofDay(today(e)) : library.best();
        std::vector<BoardEntry> out;
        out.reserve(runs.size());
        for (const ReplaySummary& run : runs)
            out.push_back(boardEntry(run));
        return out;
    };
    // Read once: nothing is kept while the menu shows, a run's end reloads the scene.
    std::optional<ReplaySummary> best = ReplayLibrary(e.prefs()).bestRun();
    menu.hasBestRun = [kept = best.has_value()] { return kept; };
    if (e.services().find<ReplayViewing>()) {
        board.watch = [&e](const BoardEntry& entry) { watchKept(e, entry.replay); };
        // An online row's replay, once the board has fetched it: one of another version is
        // the viewer's to refuse.
        board.watchReplay = [&e](const Replay& replay) {
            if (ReplayViewing* viewer = e.services().find<ReplayViewing>()) viewer->watch(replay);
        };
        menu.watchBestRun = [&e, id = best ? best->id : std::string()] { watchKept(e, id); };
        // This run is the latest kept: the last runs are all kept, whatever their score.
        over.canWatchThisRun = [&e] { return !ReplayLibrary(e.prefs()).latest().empty(); };
        over.watchThisRun = [&e] {
            std::vector<ReplaySummary> latest = ReplayLibrary(e.prefs()).latest();
            if (!latest.empty()) watchKept(e, latest.front().id);
        };
    }
    if (!e.services().find<RunStreams>()) return;
    menu.startDailyRun = [&e] {
        RunStreams* runs = e.services().find<RunStreams>();
        if (!runs) return;
        runs->playDaily();
        MainMenuGUI::startRunOnNextLoad();
        e.reloadScene();
    };
}

}  // namespace

void buildScreens(Engine& e) {
    // The texts the screens keep as plain strings (captions, the pop-up's messages) are read
    // here, before the manager picks the language when created: pick the same one now.
    if (Localization* loc = e.services().localization) {
        loadGameTexts(*loc);
        loc->setLanguage(interfaceLanguageFor(chosenLanguageName(e)));
    }
    registerPopupClip();
    registerNewBestClip();
    MainMenuGUI* mainMenu = buildMainMenu(e);
    InGameGUI* inGame = buildInGameDisplay(e);
    buildPopup(e);
    PauseGUI* pause = buildPause(e);
    TutorialGUI* tutorial = buildTutorial(e);
    GameOverGUI* gameOver = buildGameOver(e);
    OneMoreChanceGUI* chance = buildOneMoreChance(e);
    SettingsGUI* settings = buildSettingsScreen(e);
    BoardGUI* board = buildBoard(e);
    ReplayViewerGUI* viewer = buildReplayViewer(e);

    connectKeptRuns(e, *mainMenu, *board, *gameOver);

    GameObject* managerObject = e.createObject("GUIManager");
    auto* gui = managerObject->addComponent<GUIManager>();
    gui->mainMenuGUI = mainMenu;
    gui->inGameGUI = inGame;
    gui->gameOverGUI = gameOver;
    gui->pauseGUI = pause;
    gui->tutorialGUI = tutorial;
    gui->oneMoreChanceGUI = chance;
    gui->settingsGUI = settings;
    gui->boardGUI = board;
    gui->replayViewerGUI = viewer;
}

}  // namespace tvk
