/*
 * Drives the game's screens in a small but complete scene and checks what a player would see and
 * hear. ScreensScene builds the objects, the ScreensTest fixture loads them into a harness, and
 * the tests call button handlers, step frames and then read labels, active flags, stored prefs and
 * the records kept by ScreenTrace. Prefs and the scene's input fields have to be set before
 * load(), because the build and the first frame read them. Tests that go through several video
 * outcomes make a fresh harness and scene for each case, with FakeVideo holding the answer back
 * until the test gives it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "services/ad_networks.h"
#include "services/video_reward_ads.h"
#include "support/harness.h"
#include "support/stand_ins.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/resume_countdown.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

// The clips played, and the calls made to services, the shop, the store page and the ads.
class ScreenTrace : public Trace {
  public:
    void emit(std::string_view ev, nlohmann::json fields) override {
        // A sound event without a clip is still recorded, as an empty string, so it shows up in
        // the comparisons instead of vanishing.
        if (ev == "sound") played.push_back(fields.value("clip", std::string()));
        // What the ads client itself reports (a banner up, an interstitial shown) is not a
        // call of the screens.
        if (ev == "ad" && !fields.contains("call")) return;
        // The event name goes into the record itself, so a test can compare a whole call with one
        // JSON object. Events of other kinds are dropped.
        if (ev == "service" || ev == "shop" || ev == "url" || ev == "ad" || ev == "video") {
            fields["ev"] = ev;
            calls.push_back(std::move(fields));
        }
    }
    std::vector<std::string> played;
    std::vector<nlohmann::json> calls;
};

// What a screen's picture shows, by sprite name.
std::string picture(const Ref<Button>& button) {
    // The Image is looked up on the button's own object and used without a null check, so build()
    // has to put both components on the same object. A missing sprite reads as an empty name.
    auto& sprite = button->gameObject().getComponent<Image>()->sprite;
    return sprite ? sprite->name : "";
}

// Just the name is filled in, since that is what picture() compares.
std::shared_ptr<const Sprite> sprite(std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    return s;
}

// A video client that keeps the callbacks, as the service answers once the video closes.
struct FakeVideo : VideoClient {
    // One answer for every placement. With false, the coin button takes its "no video" path.
    bool ready = true;
    // Entries stay after they are called, so the size also counts how often a video was requested.
    // The test calls an entry itself and so picks both the outcome and the moment, even after the
    // screen that asked has gone.
    std::vector<std::function<void(VideoOutcome)>> pending;
    bool isReady(std::string_view) override { return ready; }
    void show(std::string_view, std::function<void(VideoOutcome)> done) override {
        pending.push_back(std::move(done));
    }
};

// The time scale at the moment an object was switched on.
class ScaleAtEnable : public Behaviour<ScaleAtEnable> {
  public:
    // Starts at a value that is not a stopped clock, so reading 0 later proves that onEnable ran
    // while the scale was 0.
    float seen = -1;
    // The latest switch-on overwrites the earlier one, so read it after the show that is being
    // tested.
    void onEnable() override { seen = engine().time().timeScale; }
};

// The object's name matters: tests reach the label again through it with text().
TextLabel* label(Engine& e, const char* name, GameObject* parent, std::string text = {}) {
    auto* l = e.createObject(name, parent)->addComponent<TextLabel>();
    l->text = std::move(text);
    return l;
}

// The screens with the game flow behind them; each screen starts as the scene sets it.
struct ScreensScene {
    // This and the next three fields are inputs that build() reads, so a change has an effect from
    // the next load on. One caption ends in a space and the other does not, which shows that the
    // menu puts nothing of its own between caption and number: "Best: 42" but "Games7".
    std::string highScoreCaption = "Best: ";
    std::string gamesCaption = "Games";
    // The display divides the position by 6, so 72 here reads as a distance of 12.0.
    float playerX = 0;
    // The popup tests expect the first entry for a value of 2 and the last for 4.
    std::vector<std::string> messages{"Nice", "Great", "Awesome"};

    // Handles to the current scene. A reload runs build() again and refills them, so a test that
    // wants to know whether the old objects are gone must copy a handle before the press.
    Ref<TavrikGameManager> manager;
    Ref<ScoreHandler> score;
    Ref<GUIManager> gui;
    Ref<MainMenuGUI> menu;
    Ref<InGameGUI> inGame;
    Ref<GameOverGUI> gameOver;
    Ref<IncreaseText> popup;
    Ref<PauseGUI> pause;
    Ref<TutorialGUI> tutorial;
    Ref<OneMoreChanceGUI> chance;

    // Runs at every load, reloads started by the game's own buttons included. It must therefore
    // set everything from the fields above and rely on nothing left from an earlier scene.
    void build(Engine& e) {
        GameObject* game = e.createObject("Game");
        manager = game->addComponent<TavrikGameManager>();
        game->addComponent<GameEventsCollection>();
        score = game->addComponent<ScoreHandler>();

        // These names come back as the "clip" of the sound events, so the expected lists in the
        // tests use the same spelling.
        static const char* const kClips[] = {"Button", "GameOver", "Ring",
                                             "Level",  "Smash",    "Swoosh"};
        testing::addSoundsManager(e, kClips, 0.2f);

        gui = e.createObject("GUI")->addComponent<GUIManager>();

        // The one screen that stays switched on, so a loaded scene begins at the main menu.
        GameObject* menuObject = e.createObject("MainMenu");
        menu = menuObject->addComponent<MainMenuGUI>();
        menu->highscoreText = label(e, "HighScore", menuObject, highScoreCaption);
        menu->gamesPlayedText = label(e, "GamesPlayed", menuObject, gamesCaption);

        GameObject* inGameObject = e.createObject("InGame");
        inGame = inGameObject->addComponent<InGameGUI>();
        inGame->scoreText = label(e, "Distance", inGameObject);
        inGame->specialPointsText = label(e, "Points", inGameObject);
        inGame->hintText = label(e, "Hint", inGameObject, "touch and hold");
        // The countdown lives on the in-game display. With that display hidden there is nothing to
        // count on, and closing the pause screen restarts the clock at once.
        inGameObject->addComponent<ResumeCountdown>()->countText = label(e, "Count", inGameObject);
        // Switched off before the build ends, so InGameGUI::instance is still empty after load()
        // and is set when the display is first shown.
        inGameObject->setActive(false);

        GameObject* overObject = e.createObject("GameOverScreen");
        gameOver = overObject->addComponent<GameOverGUI>();
        gameOver->scoreText = label(e, "Score", overObject);
        gameOver->highScoreText = label(e, "Best", overObject);
        gameOver->diamondText = label(e, "Diamonds", overObject);
        overObject->setActive(false);

        gameOver->GetCoinButton = e.createObject("GetCoin", overObject)->addComponent<Button>();
        // Captures a copy of the handle, not the scene, so the button stays tied to the screen
        // built with it when a later build overwrites gameOver. With this listener click() runs
        // the same handler that other tests call directly, and also respects the interactable
        // flag.
        gameOver->GetCoinButton->addListener([g = gameOver] { g->OnGetCoinButtonClick(); });
        // Without the game's texts a notice shows its key.
        GameObject* noticeObject = e.createObject("Notice", overObject);
        noticeObject->addComponent<TextLabel>();
        gameOver->notice = noticeObject->addComponent<NoticeLine>();
        noticeObject->setActive(false);

        GameObject* pauseObject = e.createObject("PauseGUI");
        pause = pauseObject->addComponent<PauseGUI>();
        // Shares the object with the screen, so switching the screen on also records the time
        // scale of that moment.
        pauseObject->addComponent<ScaleAtEnable>();
        pause->soundButton = e.createObject("PauseSound", pauseObject)->addComponent<Button>();
        // Placed on the button's own object, because picture() looks for it there.
        pause->soundButton->gameObject().addComponent<Image>();
        pause->soundEnabledImage = sprite("on");
        pause->soundDisabledImage = sprite("off");
        pauseObject->setActive(false);

        GameObject* tutorialObject = e.createObject("TutorialGUI");
        tutorial = tutorialObject->addComponent<TutorialGUI>();
        tutorialObject->addComponent<ScaleAtEnable>();
        tutorial->soundButton =
            e.createObject("TutorialSound", tutorialObject)->addComponent<Button>();
        tutorial->soundButton->gameObject().addComponent<Image>();
        tutorial->soundEnabledImage = sprite("on");
        tutorial->soundDisabledImage = sprite("off");
        tutorialObject->setActive(false);

        GameObject* chanceObject = e.createObject("OneMoreChanceGUI");
        chance = chanceObject->addComponent<OneMoreChanceGUI>();
        chanceObject->setActive(false);

        e.createObject("Ads")->addComponent<AdNetworks>();
        e.createObject("Video")->addComponent<VideoRewardAds>()->rewardVideoID = "rewardedVideo";

        // The manager reaches the screens through these references.
        // AScreenManagerWithoutScreensDoesNothing covers the case where they stay unset.
        gui->mainMenuGUI = menu;
        gui->inGameGUI = inGame;
        gui->gameOverGUI = gameOver;
        gui->pauseGUI = pause;
        gui->tutorialGUI = tutorial;
        gui->oneMoreChanceGUI = chance;

        GameObject* popupObject = e.createObject("Popup");
        popupObject->addComponent<TextLabel>();
        popup = popupObject->addComponent<IncreaseText>();
        // The starting text must not survive: a popup without a message has to empty this label as
        // well as hide it.
        popup->messageText = label(e, "Message", popupObject, "scene text");
        popup->messages = messages;
        popup->anim = popupObject->addComponent<AnimationPlayer>();

        // Switched off: only its registration and position are read.
        GameObject* ball = e.createObject("Player");
        // Fixes the starting distance. With the controller switched off, the ball stays put until
        // a test moves it, so distances can be worked out exactly.
        ball->setPosition({playerX, 0, 0});
        ball->addComponent<PlayerController>()->setEnabled(false);
    }
};

// Fixture with one harness, one trace and one scene description. Nothing is loaded in SetUp, which
// leaves the test body free to write prefs and scene inputs first.
class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sound switch and the listener volume are static, so they outlive the harness. They
        // are reset here and again in TearDown, to keep a test that mutes the game from affecting
        // the next one.
        SoundsManager::audioEnabled = true;
        AudioListener::setVolume(1);
        // Attached before any load, so that events raised while the scene starts are recorded too.
        h.engine().setTrace(&sounds);
        // A player who has seen the tutorial: Play starts the run at once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
    }
    void TearDown() override {
        SoundsManager::audioEnabled = true;
        AudioListener::setVolume(1);
    }
    // Builds the scene and runs one frame, after which the menu's labels hold their numbers. The
    // lambda is run again on reloads, so the fixture's scene must stay alive as long as the
    // harness can load.
    void load() {
        h.load("Game", [this](Engine& e) { scene.build(e); });
        h.step();
    }
    // The name must belong to an existing object with a TextLabel, as neither lookup is checked.
    TextLabel& text(const char* object) { return *h.find(object)->getComponent<TextLabel>(); }

    testing::Harness h;
    ScreenTrace sounds;
    ScreensScene scene;
};

TEST_F(ScreensTest, MainMenuAppendsTheNumbersToTheSceneCaptions) {
    h.prefs().setInt("HIGHSCORE", 42);
    h.prefs().setInt("NUMBEROFGAMES", 7);
    load();
    EXPECT_EQ(text("HighScore").text, "Best: 42");
    EXPECT_EQ(text("GamesPlayed").text, "Games7");

    // The captions were taken once: later frames do not pile the numbers up.
    scene.score->highScore = 5;
    // Three frames make a pile-up visible: a menu that appended to its own label would read "Best:
    // 42555" by now.
    h.step(3);
    EXPECT_EQ(text("HighScore").text, "Best: 5");
}

TEST_F(ScreensTest, MainMenuPlayStartsTheRunAndClosesTheMenu) {
    load();
    // No frame is stepped after the press, so the state and both screens have to change inside the
    // call.
    scene.menu->OnPlayButtonClick();
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Button"}));
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::game);
    EXPECT_FALSE(scene.menu->gameObject().activeSelf());
    EXPECT_TRUE(scene.inGame->gameObject().activeSelf());
}

TEST_F(ScreensTest, ShowMainMenuSetsTheMenuStateAndShowsTheMenu) {
    load();
    scene.menu->OnPlayButtonClick();
    scene.gui->ShowGameOverGUI();
    EXPECT_TRUE(scene.gameOver->gameObject().activeSelf());
    scene.gui->HideGameOverGUI();
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
    // Play had closed the menu, so finding it active afterwards is the work of this call and not
    // left over from the start.
    scene.gui->ShowMainMenuGUI();
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::menu);
    EXPECT_TRUE(scene.menu->gameObject().activeSelf());
}

TEST_F(ScreensTest, AScreenManagerWithoutScreensDoesNothing) {
    // Loads through the harness directly, because the fixture's load() would build all the
    // screens. The handles in scene stay empty here.
    h.load("Bare", [](Engine& e) { e.createObject("GUI")->addComponent<GUIManager>(); });
    GUIManager& gui = *GUIManager::instance;
    gui.ShowInGameGUI();
    gui.ShowGameOverGUI();
    gui.HideGameOverGUI();
    gui.ShowTutorialGUI();
    gui.HideTutorialGUI();
    gui.ShowPauseGUI();
    gui.ShowOneMoreChanceGUI();
    gui.HideOneMoreChanceGUI();
    gui.ShowShopGUI();
    gui.ShowMainMenuGUI();
    h.step();
}

// Needs no scene: the function is static and takes the separator as an argument.
TEST(InGameGUIFormat, DistanceAlwaysHasOneDecimalWithTheDevicesSeparator) {
    struct Case {
        float distance;
        const char* separator;
        const char* shown;
    };
    // 9.96 and 59.9 / 6 (about 9.98) round up to a longer text, "10.0". In -0.25 the tie is exact
    // in binary and goes to the even digit, giving -0.2. 1234.56 shows that thousands are not
    // grouped.
    for (Case c : std::vector<Case>{{12, ".", "12.0"},
                                    {127.4f, ".", "127.4"},
                                    {0, ".", "0.0"},
                                    {9.96f, ".", "10.0"},
                                    {59.9f / 6, ".", "10.0"},
                                    {-1.5f, ".", "-1.5"},
                                    {12.5f, ",", "12,5"},
                                    {1234.56f, ",", "1234,6"},
                                    {-0.25f, ",", "-0,2"}}) {
        EXPECT_EQ(InGameGUI::formatDistance(c.distance, c.separator), c.shown) << c.distance;
    }
}

TEST_F(ScreensTest, InGameDisplayShowsDistanceAndPointsEveryFrame) {
    // 72 / 6 = 12.0, the distance expected once the run has started.
    scene.playerX = 72;
    h.prefs().setInt("SPECIALPOINTS", 31);
    load();
    scene.gui->ShowInGameGUI();
    h.step();
    // The ball waits for its first touch: nothing covered yet, and the hint says how.
    EXPECT_EQ(text("Distance").text, "0.0");
    EXPECT_TRUE(h.find("Hint")->activeSelf());
    // Set by hand, because the disabled controller does not react to a touch here. It is the flag
    // that separates "waiting" (0.0 with the hint) from a distance that counts.
    PlayerController::instance->gameStart = true;
    h.step();
    EXPECT_FALSE(h.find("Hint")->activeSelf());
    EXPECT_EQ(text("Distance").text, "12.0");
    EXPECT_EQ(text("Points").text, "31");

    // 100 / 6 = 16.67, shown as 16.7.
    PlayerController::instance->gameObject().setPosition({100, 0, 0});
    scene.score->increaseSpecialPoints(2);
    h.step();
    EXPECT_EQ(text("Distance").text, "16.7");
    EXPECT_EQ(text("Points").text, "33");

    // A device that writes "12,5": that label only, the process keeps the C locale.
    h.engine().services().decimalSeparator = ",";
    h.step();
    EXPECT_EQ(text("Distance").text, "16,7");
    // A plain snprintf would write a comma if the display had changed the locale of the whole
    // process.
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 16.7);
    EXPECT_STREQ(plain, "16.7");

    // In small steps across zero and the rounding ties, every frame reads as the distance
    // written afresh, and a label someone else wrote over is written again.
    GameObject& ball = PlayerController::instance->gameObject();
    // Positions run from -6 to 60 in steps of 0.15, so the distance goes from -1 to 10 in steps of
    // 0.025. About four frames share each shown tenth, which catches a display that skips a needed
    // update or keeps an old text too long.
    for (int i = -40; i <= 400; ++i) {
        ball.setPosition({float(i) * 0.15f, 0, 0});
        // Happens at 0, 100, 200, 300 and 400. At 100 the distance is 2.5 and the frame before
        // (2.475) also read 2,5, so comparing with the last number shown is not enough: the label
        // must be written again although its value has not changed.
        if (i % 100 == 0) text("Distance").text = "?";
        h.step();
        // The expected text is worked out from the position read back from the ball, so both sides
        // start from the same float.
        ASSERT_EQ(text("Distance").text, InGameGUI::formatDistance(ball.position().x / 6, ","))
            << ball.position().x;
    }
    // The points are still 33, so the label has to be restored without a change in the value.
    text("Points").text = "?";
    h.step();
    EXPECT_EQ(text("Points").text, "33");
}

TEST_F(ScreensTest, PopupShowsThePointsAndTheMatchingMessage) {
    struct Case {
        int value;
        const char* points;
        const char* message;  // null: hidden and emptied
    };
    load();
    TextLabel& points = text("Popup");
    TextLabel& message = text("Message");
    int plays = 0;
    // The message is the entry at value - 2: 2 gives "Nice", 4 gives "Awesome", 5 is past the end
    // and 1, 0 and -3 lie before the start. INT_MIN is included because subtracting 2 from it does
    // not fit in an int. The repeated 3 shows that a message returns after hidden ones and that an
    // equal value still counts as a new popup.
    for (Case c : std::vector<Case>{{1, "+1", nullptr},
                                    {2, "+2", "Nice"},
                                    {4, "+4", "Awesome"},
                                    {5, "+5", nullptr},
                                    {0, "+0", nullptr},
                                    {-3, "+-3", nullptr},
                                    {INT_MIN, "+-2147483648", nullptr},
                                    {3, "+3", "Great"},
                                    {3, "+3", "Great"}}) {
        SCOPED_TRACE(c.value);
        scene.popup->ActivateEffect(c.value);
        EXPECT_EQ(points.text, c.points);
        EXPECT_TRUE(points.enabled());
        EXPECT_EQ(message.enabled(), c.message != nullptr);
        EXPECT_EQ(message.text, c.message ? c.message : "");
        // One more play per call, repeats included. The increment may sit inside the macro because
        // gtest evaluates its arguments once.
        EXPECT_EQ(scene.popup->anim->plays(), ++plays);
    }
}

TEST_F(ScreensTest, PopupWithoutMessagesShowsThePointsAlone) {
    // Must come before load(), where the list is handed to the popup. A value of 2 would otherwise
    // bring "Nice".
    scene.messages.clear();
    load();
    scene.popup->ActivateEffect(2);
    EXPECT_EQ(text("Popup").text, "+2");
    EXPECT_FALSE(text("Message").enabled());
}

TEST_F(ScreensTest, GameOverScreenShowsTheResultsAndPlayReloads) {
    h.prefs().setInt("HIGHSCORE", 20);
    h.prefs().setInt("SPECIALPOINTS", 8);
    load();
    // 12 stays below the stored best of 20, so the two labels must differ and the best must not
    // move.
    scene.score->increaseScore(12);
    scene.gui->ShowGameOverGUI();
    h.step();
    EXPECT_EQ(text("Score").text, "12");
    EXPECT_EQ(text("Best").text, "20");
    EXPECT_EQ(text("Diamonds").text, "8");
    scene.score->increaseSpecialPoints(75);  // a reward shows from the next frame on
    h.step();
    EXPECT_EQ(text("Diamonds").text, "83");

    // Play again reloads and starts the run; home reloads onto the main menu.
    Ref<GameOverGUI> old = scene.gameOver;
    sounds.played.clear();
    scene.gameOver->OnPlayButtonClick();
    h.step(2);
    // The copied handle goes empty when its object is destroyed. That proves a real reload, while
    // scene.gameOver already refers to the newly built screen.
    EXPECT_FALSE(old);
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
    EXPECT_FALSE(scene.menu->gameObject().activeSelf());
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::game);
    scene.gui->ShowGameOverGUI();
    old = scene.gameOver;
    scene.gameOver->OnHomeButtonClick();
    h.step(2);
    EXPECT_FALSE(old);
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
    EXPECT_TRUE(scene.menu->gameObject().activeSelf());
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::menu);

    scene.gui->ShowGameOverGUI();
    // Hides the screen without a reload, in contrast to the two buttons above.
    scene.gameOver->Deactivate();
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
}

TEST_F(ScreensTest, EveryScreenRegistersWhenCreated) {
    load();
    EXPECT_EQ(GUIManager::instance.get(), scene.gui.get());
    EXPECT_EQ(MainMenuGUI::instance.get(), scene.menu.get());
    EXPECT_EQ(IncreaseText::instance.get(), scene.popup.get());
    // The inactive screens register when first shown.
    EXPECT_FALSE(InGameGUI::instance);
    // Each screen must register within its own show call, as no frame is stepped before the
    // checks.
    scene.gui->ShowInGameGUI();
    scene.gui->ShowGameOverGUI();
    EXPECT_EQ(InGameGUI::instance.get(), scene.inGame.get());
    EXPECT_EQ(GameOverGUI::instance.get(), scene.gameOver.get());
}

// ---------------------------------------------------------------- pause and tutorial

TEST_F(ScreensTest, PauseStopsTheClockBeforeItShowsAndResumesAtTheRunsPaceAfterACount) {
    load();
    scene.menu->OnPlayButtonClick();
    // 1.1 is the run's pace at its start. It differs from the usual 1, so a resume that simply set
    // 1 would fail the later checks.
    ASSERT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    // Before the ball's first touch the clock runs again at once.
    scene.gui->ShowPauseGUI();
    scene.pause->OnCloseButtonClick();
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    // From here on the ball counts as in flight, which is what makes closing the pause screen
    // start a count instead of resuming at once.
    PlayerController::instance->gameStart = true;
    h.step();
    sounds.played.clear();

    scene.inGame->OnPauseButtonClick();
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Button"}));
    EXPECT_TRUE(scene.pause->gameObject().activeSelf());
    // 0 means the clock had stopped before the screen was switched on, not just by the end of the
    // press.
    EXPECT_EQ(h.find("PauseGUI")->getComponent<ScaleAtEnable>()->seen, 0.f);
    EXPECT_FLOAT_EQ(scene.pause->recordedTimeScale(), 1.1f);
    h.step(10);
    // Frames still go by while paused, but they carry no game time.
    EXPECT_EQ(h.engine().time().frameDelta, 0.f);

    // Closed at once, the clock still stopped through 3, 2, 1 (a second each, real time).
    scene.pause->OnCloseButtonClick();
    EXPECT_FALSE(scene.pause->gameObject().activeSelf());
    std::vector<std::string> counted;
    // Three seconds take 180 frames here: the clock must stand still for 179 of them and run again
    // on the next.
    for (int frame = 0; frame < 179; ++frame) {
        h.step();
        ASSERT_EQ(h.engine().time().timeScale, 0.f) << frame;
        // Stores a text when it changes, which turns 179 frames into the short list compared
        // below.
        if (counted.empty() || counted.back() != text("Count").text)
            counted.push_back(text("Count").text);
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1"}));
    h.step();
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    EXPECT_FALSE(h.find("Count")->activeSelf());
    EXPECT_EQ(sounds.played.size(), 1u);  // closing makes no sound

    // Paused again mid-count, the pace recorded is still the run's, not the stopped clock.
    scene.inGame->OnPauseButtonClick();
    scene.pause->OnCloseButtonClick();
    // Half a second in, so the count is still running when pause is pressed again.
    h.step(30);
    scene.inGame->OnPauseButtonClick();
    EXPECT_FLOAT_EQ(scene.pause->recordedTimeScale(), 1.1f);
    EXPECT_FALSE(h.find("Count")->activeSelf());
    // Longer than the 180 frames of a full count, so a count that had survived the second pause
    // would have restarted the clock by now.
    h.step(200);
    EXPECT_EQ(h.engine().time().timeScale, 0.f) << "the count was called off";
    scene.pause->OnCloseButtonClick();
    // A new count starts from 3 again instead of using up what was left of the old one; 181 frames
    // cover it with one to spare.
    h.step(181);
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);

    // Without the in-game display to count on, at once.
    scene.gui->inGameGUI->gameObject().setActive(false);
    scene.gui->ShowPauseGUI();
    scene.pause->OnCloseButtonClick();
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
}

TEST_F(ScreensTest, PauseHomeClosesAndGoesBackToTheMenu) {
    load();
    scene.menu->OnPlayButtonClick();
    scene.gui->ShowPauseGUI();
    // Copied because the press reloads the scene and scene.pause is then refilled.
    Ref<PauseGUI> old = scene.pause;
    old->onHomeButtonClick();
    h.step();
    EXPECT_FALSE(old);
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::menu);
    EXPECT_TRUE(scene.menu->gameObject().activeSelf());
    // The stopped clock of the pause must not carry over into the reloaded scene.
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
}

TEST_F(ScreensTest, PauseSoundButtonFlipsTheSwitchAndThePictureFollows) {
    load();
    scene.gui->ShowPauseGUI();
    // The picture is checked after a frame, and frames keep running although the pause has stopped
    // the clock.
    h.step();
    EXPECT_EQ(picture(scene.pause->soundButton), "on");

    scene.pause->OnSoundButtonClick();
    EXPECT_FALSE(SoundsManager::audioEnabled);
    h.step();
    EXPECT_EQ(picture(scene.pause->soundButton), "off");
    EXPECT_EQ(AudioListener::volume(), 0.f);

    scene.pause->OnSoundButtonClick();
    h.step();
    EXPECT_TRUE(SoundsManager::audioEnabled);
    EXPECT_EQ(picture(scene.pause->soundButton), "on");
    EXPECT_EQ(AudioListener::volume(), 1.f);
    // Neither press of the sound button plays the click, and this test presses nothing else.
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(ScreensTest, TutorialIsRememberedWhenOpenedAndClosesAtTheRunsPace) {
    h.prefs().setInt("TUTORIALSHOWN", 0);
    h.prefs().setInt("NUMBEROFGAMES", 3);  // not a new profile's first run
    load();
    EXPECT_FALSE(scene.tutorial->tutorialShown());
    scene.menu->OnPlayButtonClick();
    ASSERT_FALSE(scene.tutorial->gameObject().activeSelf());
    sounds.played.clear();

    scene.inGame->OnTutorialButtonClick();
    // The default of -1 would reveal a missing key. The value is stored on opening, so a player
    // who leaves without closing the tutorial is remembered too.
    EXPECT_EQ(h.prefs().getInt("TUTORIALSHOWN", -1), 1);
    EXPECT_TRUE(scene.tutorial->tutorialShown());
    EXPECT_EQ(h.find("TutorialGUI")->getComponent<ScaleAtEnable>()->seen, 0.f);

    // The ball still waits for its first touch: no count.
    scene.tutorial->OnCloseButtonClick();
    // One click for opening and one for closing, whereas closing the pause screen is silent.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Button", "Button"}));
    EXPECT_FALSE(scene.tutorial->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);

    scene.tutorial->ShowIfNeverAppeared();
    EXPECT_FALSE(scene.tutorial->gameObject().activeSelf());

    // Mid-flight, the run goes on after the count, as after a pause.
    PlayerController::instance->gameStart = true;
    scene.inGame->OnTutorialButtonClick();
    scene.tutorial->OnCloseButtonClick();
    h.step();
    EXPECT_EQ(h.engine().time().timeScale, 0.f);
    EXPECT_EQ(text("Count").text, "3");
    // With the frame above this makes 181, just past the three-second count.
    h.step(180);
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
}

TEST_F(ScreensTest, ANewProfilesFirstRunOpensWithTheTutorialOnce) {
    // The key is removed, as SetUp marks the tutorial as seen. With no games counted either, this
    // is the profile for which Play opens the tutorial.
    h.prefs().deleteKey("TUTORIALSHOWN");
    load();
    scene.menu->OnPlayButtonClick();
    EXPECT_TRUE(scene.tutorial->gameObject().activeSelf());
    EXPECT_EQ(h.engine().time().timeScale, 0.f);
    scene.tutorial->OnCloseButtonClick();
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);

    // The next run, and a profile that played before without ever opening it: no tutorial.
    for (int games : {1, 7}) {
        // Covers both reasons to stay closed: 1 game with the tutorial seen (stored as 1), and 7
        // games with it never seen (stored as 0).
        h.prefs().setInt("TUTORIALSHOWN", games == 1);
        h.prefs().setInt("NUMBEROFGAMES", games);
        load();
        scene.menu->OnPlayButtonClick();
        EXPECT_FALSE(scene.tutorial->gameObject().activeSelf()) << games;
        EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    }
}

TEST_F(ScreensTest, ATutorialNeverShownOpensOnceAndItsHomeReloads) {
    h.prefs().deleteKey("TUTORIALSHOWN");
    load();
    // Called directly from the menu, without Play, so the screen's own check is tested apart from
    // the start of a run.
    scene.tutorial->ShowIfNeverAppeared();
    EXPECT_TRUE(scene.tutorial->gameObject().activeSelf());
    EXPECT_EQ(h.engine().time().timeScale, 0.f);

    Ref<TutorialGUI> old = scene.tutorial;
    old->onHomeButtonClick();
    // Checked before any frame is stepped, so the reload has to take place inside the press.
    EXPECT_FALSE(old);
    EXPECT_FALSE(scene.tutorial->gameObject().activeSelf());
    h.step();
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    EXPECT_EQ(h.prefs().getInt("TUTORIALSHOWN"), 1);
}

TEST_F(ScreensTest, TutorialSoundButtonFlipsTheSwitchAndShowsIt) {
    load();
    SoundsManager::audioEnabled = false;  // switched off earlier, on the pause screen
    scene.gui->ShowTutorialGUI();
    // No frame has run since the show, so the picture must be set while the screen opens.
    EXPECT_EQ(picture(scene.tutorial->soundButton), "off") << "the real state from the start";

    scene.tutorial->OnSoundButtonClick();
    EXPECT_TRUE(SoundsManager::audioEnabled);
    EXPECT_EQ(picture(scene.tutorial->soundButton), "on");
    h.step();
    EXPECT_EQ(AudioListener::volume(), 1.f);

    scene.tutorial->OnSoundButtonClick();
    // A second frame makes sure that nothing switches the sound back on after the first.
    h.step(2);
    EXPECT_FALSE(SoundsManager::audioEnabled);
    EXPECT_EQ(AudioListener::volume(), 0.f) << "it stays off, frame after frame";
    EXPECT_EQ(picture(scene.tutorial->soundButton), "off");

    // Flipped elsewhere, the picture follows on the next frame.
    SoundsManager::audioEnabled = true;
    h.step();
    EXPECT_EQ(picture(scene.tutorial->soundButton), "on");
    EXPECT_TRUE(sounds.played.empty());
}

// ---------------------------------------------------------------- game over

TEST_F(ScreensTest, CoinButtonWithoutAVideoIsSpentAndNothingElseHappens) {
    h.prefs().setInt("SPECIALPOINTS", 8);
    // Leaves the harness's own video client with nothing to show, so the press is answered with
    // ready = false.
    h.video().config().fill = 0;
    load();
    h.log().clear();
    scene.gui->ShowGameOverGUI();
    Button& coin = *scene.gameOver->GetCoinButton;
    coin.click();
    coin.click();  // switched off: the second press does nothing
    h.step();
    EXPECT_FALSE(coin.interactable);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Button"}));
    EXPECT_TRUE(h.log().lines().empty());
    EXPECT_EQ(scene.score->specialPoints, 8);
    // One record for two clicks: the second never reached the video service.
    ASSERT_EQ(sounds.calls.size(), 1u);
    EXPECT_EQ(sounds.calls[0],
              (nlohmann::json{{"ev", "video"}, {"call", "ShowRewardedAd"}, {"ready", false}}));
    EXPECT_EQ(h.video().shows(), 0);
}

TEST_F(ScreensTest, VideoOutcomesOnTheGameOverScreen) {
    struct Case {
        ShowResult result;
        const char* error;
        const char* debug;
        int coins;
    };
    for (Case c : std::vector<Case>{
             {ShowResult::Failed, "The ad failed to be shown.", nullptr, 0},
             {ShowResult::Skipped, nullptr, "The ad was skipped before reaching the end.", 0},
             {ShowResult::Finished, nullptr, nullptr, 80}}) {
        SCOPED_TRACE(int(c.result));
        // A fresh harness per outcome keeps points, prefs, log and the spent button of one case
        // out of the next.
        testing::Harness run;
        ScreensScene one;
        run.prefs().setInt("SPECIALPOINTS", 8);
        run.load("Game", [&](Engine& e) { one.build(e); });
        FakeVideo video;
        // Takes a pointer to a local object, so the client has to outlive its use by the engine.
        // It is provided after the build and still receives the request, which means it is looked
        // up when needed.
        run.engine().services().provide<VideoClient>(&video);
        // Queues the number that the reward draws: a finished video turns 8 points into 88. The
        // failed and skipped cases must leave the points at 8.
        run.random().pushInt(80);
        one.gui->ShowGameOverGUI();
        run.step();
        run.log().clear();

        one.gameOver->GetCoinButton->click();
        EXPECT_FALSE(one.gameOver->GetCoinButton->interactable);
        ASSERT_EQ(video.pending.size(), 1u);
        // The screen may be gone by the time the video closes; the outcome still counts.
        one.gameOver->Deactivate();
        video.pending[0](c.result);
        run.step();

        std::vector<LogLine> expected;
        if (c.error) expected.push_back({LogLevel::error, c.error});
        if (c.debug) expected.push_back({LogLevel::debug, c.debug});
        // Compares the whole log, so a finished video must write nothing at all.
        EXPECT_EQ(run.log().lines(), expected);
        EXPECT_EQ(one.score->specialPoints, 8 + c.coins);
        EXPECT_EQ(run.prefs().getInt("SPECIALPOINTS"), 8 + c.coins);
        // Opened again because the label belongs to the screen that was hidden before the video
        // closed; it must now show the new total.
        one.gui->ShowGameOverGUI();
        run.step();
        EXPECT_EQ(run.find("Diamonds")->getComponent<TextLabel>()->text,
                  std::to_string(8 + c.coins));
    }
}

// A coin press that brings no coins says why on the screen, for a moment: no video, one that
// failed, one closed early. A watched video needs no words, the points rise.
TEST_F(ScreensTest, ACoinPressThatBringsNoCoinsSaysWhy) {
    struct Case {
        bool ready;
        std::optional<ShowResult> result;
        const char* notice;
    };
    for (Case c : std::vector<Case>{{false, std::nullopt, "notice.novideo"},
                                    {true, ShowResult::Failed, "notice.videofailed"},
                                    {true, ShowResult::Skipped, "notice.videoskipped"},
                                    {true, ShowResult::Finished, nullptr}}) {
        SCOPED_TRACE(c.notice ? c.notice : "finished");
        testing::Harness run;
        ScreensScene one;
        run.load("Game", [&](Engine& e) { one.build(e); });
        FakeVideo video;
        video.ready = c.ready;
        run.engine().services().provide<VideoClient>(&video);
        one.gui->ShowGameOverGUI();
        run.step();
        one.gameOver->GetCoinButton->click();
        if (c.result) {
            ASSERT_EQ(video.pending.size(), 1u);
            // Half a second of waiting with the request open, during which no reason may appear
            // yet.
            run.step(30);
            EXPECT_FALSE(one.gameOver->notice->showing()) << "nothing before the answer";
            video.pending[0](*c.result);
        }
        run.step();
        NoticeLine& notice = *one.gameOver->notice;
        EXPECT_EQ(notice.showing(), c.notice != nullptr);
        if (c.notice) {
            EXPECT_EQ(notice.text(), c.notice);
        }
        // A little over two seconds after the notice came up, it must have gone by itself.
        run.step(125);
        EXPECT_FALSE(notice.showing());
        // Shut down here while the client still exists: locals are destroyed in reverse order, so
        // video goes before run.
        run.engine().shutdown();
    }
}

TEST_F(ScreensTest, AVideoThatClosesAfterAReloadStillPays) {
    load();
    FakeVideo video;
    h.engine().services().provide<VideoClient>(&video);
    h.random().pushInt(80);
    scene.gui->ShowGameOverGUI();
    scene.gameOver->OnGetCoinButtonClick();
    scene.gameOver->OnPlayButtonClick();
    h.step();
    // The scene that asked has been replaced by now. at() throws if no video was requested, which
    // fails the test cleanly.
    video.pending.at(0)(ShowResult::Finished);
    // Read from the rebuilt score handler: it started from 0, so 0 + 80. The reward has to reach
    // the current scene and not the one that asked.
    EXPECT_EQ(scene.score->specialPoints, 80);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), 80);
}

TEST_F(ScreensTest, GameOverButtonsSoundAndCallTheirServices) {
    load();
    int shares = 0;
    // Replaces the sharing hook with a counter, so the press can be checked without a real share.
    scene.gameOver->shareScreen = [&] { ++shares; };
    scene.gui->ShowGameOverGUI();
    h.log().clear();

    scene.gameOver->OnShareButtonClick();
    EXPECT_EQ(shares, 1);
    scene.gameOver->OnFreeGameButtonClick();
    EXPECT_EQ(h.log().texts(), (std::vector<std::string>{"Free Game Button Clicked"}));
    scene.gameOver->OnLeaderboardButtonClick();
    scene.gameOver->OnBallShopClick();
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
    // Share, free game, leaderboard and shop: four presses, one click sound each.
    EXPECT_EQ(sounds.played, std::vector<std::string>(4, "Button"));
    // Without a shop in this scene, opening it only hides the screen (tests/shop_test.cpp
    // opens the real one).
    ASSERT_EQ(sounds.calls.size(), 2u);
    EXPECT_EQ(sounds.calls[0],
              (nlohmann::json{{"ev", "service"}, {"call", "Share"}, {"available", true}}));
    EXPECT_EQ(sounds.calls[1],
              (nlohmann::json{{"ev", "ad"}, {"call", "ShowInterstitialOnButtonClick"}}));

    // Back from the shop to the menu without a reload.
    Ref<MainMenuGUI> menu = scene.menu;
    scene.gui->ShowMainMenuGUI();
    h.step();
    // A handle taken before the show and still valid afterwards means that the menu is the same
    // object, not a rebuilt one.
    EXPECT_TRUE(menu);
    EXPECT_TRUE(menu->gameObject().activeSelf());
}

TEST_F(ScreensTest, MainMenuShopRateAndFreeGameButtons) {
    load();
    std::vector<std::string> opened;
    scene.menu->storeUrl = "https://store.example/tavrik";
    // Collects the address instead of opening it. The "url" event is recorded all the same, so
    // both routes are checked.
    scene.menu->openUrl = [&](const std::string& url) { opened.push_back(url); };

    scene.menu->OnRateButtonClick();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/tavrik"}));
    scene.menu->OnFreeGameButtonClick();
    EXPECT_TRUE(h.log().contains("Free Game Button Clicked"));
    scene.menu->OnShopButtonClick();
    EXPECT_FALSE(scene.menu->gameObject().activeSelf());
    EXPECT_EQ(sounds.played, std::vector<std::string>(3, "Button"));
    ASSERT_EQ(sounds.calls.size(), 2u);
    EXPECT_EQ(sounds.calls[0],
              (nlohmann::json{{"ev", "url"}, {"url", "https://store.example/tavrik"}}));
}

// ---------------------------------------------------------------- one more chance

TEST_F(ScreensTest, EveryVideoOutcomeCarriesTheRunOn) {
    for (ShowResult result : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
        SCOPED_TRACE(int(result));
        testing::Harness run;
        ScreensScene one;
        run.load("Game", [&](Engine& e) { one.build(e); });
        FakeVideo video;
        run.engine().services().provide<VideoClient>(&video);
        // Set by hand, so that the change back to the game state can be seen and must come from
        // the callback.
        one.manager->gameState = TavrikGameManager::GameState::gameover;
        one.gui->ShowOneMoreChanceGUI();

        one.chance->OnOneMoreChanceButtonClick();
        EXPECT_FALSE(one.chance->gameObject().activeSelf());
        EXPECT_FALSE(one.manager->oneMoreChanceUsed);  // only once the video has closed
        ASSERT_EQ(video.pending.size(), 1u);
        // A failed or skipped video also continues the run, unlike the coin button, where those
        // outcomes pay nothing.
        video.pending[0](result);
        EXPECT_EQ(one.manager->gameState, TavrikGameManager::GameState::game);
        EXPECT_TRUE(one.manager->oneMoreChanceUsed);
    }
}

TEST_F(ScreensTest, OneMoreChanceWithoutAVideoOnlyCloses) {
    load();
    // Starting from gameover makes a run that was wrongly carried on visible as a change of state.
    scene.manager->gameState = TavrikGameManager::GameState::gameover;
    scene.gui->ShowOneMoreChanceGUI();
    scene.chance->OnOneMoreChanceButtonClick();
    EXPECT_FALSE(scene.chance->gameObject().activeSelf());
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::gameover);
    EXPECT_FALSE(scene.manager->oneMoreChanceUsed);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Button"}));
}

TEST_F(ScreensTest, GivingUpEndsTheRunAtOnce) {
    load();
    scene.menu->OnPlayButtonClick();
    scene.gui->ShowOneMoreChanceGUI();
    sounds.played.clear();
    scene.chance->OnGameOverButtonClick();
    EXPECT_FALSE(scene.chance->gameObject().activeSelf());
    // Giving up uses the chance as well, and does so within the press, while the end of the run is
    // checked after two frames.
    EXPECT_TRUE(scene.manager->oneMoreChanceUsed);
    h.step(2);
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::gameover);
    EXPECT_TRUE(scene.gameOver->gameObject().activeSelf());
    EXPECT_FALSE(scene.inGame->gameObject().activeSelf());
    // The order matters: the press sounds first, then the end of the run.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Button", "GameOver"}));
}

}  // namespace
}  // namespace tvk
