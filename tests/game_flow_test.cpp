/*
 * Runs the game's flow end to end in a test harness: stored scores, the language chosen at scene
 * load, a run from play press to game over, and the counting of interstitials. A typical test puts
 * values in the preferences, calls load() to build a scene and step it once, then calls the same
 * methods the game calls and checks the store, the log or the traced events. FlowScene is built
 * again on every reload, so its references follow the newest objects. The ad counters are static
 * and the ad front outlives a scene, so the fixture resets the counters before each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/language_choice.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/localization.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "services/ad_networks.h"
#include "support/event_trace.h"
#include "support/harness.h"
#include "support/stand_ins.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"

namespace tvk {
namespace {

// Keeps the trace events of one kind, with their fields.
using testing::EventTrace;

// Counts the store writes per key, so "not rewritten" can be told from "same value".
class WriteCounter : public PrefsObserver {
  public:
    // Number and text writes share one map, so a key's count covers both kinds. The value is
    // ignored: storing the same value again still counts.
    void onWrite(std::string_view key, int32_t) override { ++writes[std::string(key)]; }
    void onWrite(std::string_view key, std::string_view) override { ++writes[std::string(key)]; }
    // Indexing a key that was never written inserts it with 0, so a test can compare writes[key]
    // with 0 directly.
    std::map<std::string, int> writes;
};

std::shared_ptr<const AudioClip> clip(std::string name, float length = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = length;
    return c;
}

// The run flow with every component it calls; rebuilt, like the game scene, at each load.
struct FlowScene {
    // Read only by build(), so it has to be set before load(). The distance score comes from it at
    // one point per 6 units: 60 gives 10 points.
    float playerX = 0;
    Ref<TavrikGameManager> manager;
    Ref<GameEventsCollection> events;
    Ref<ScoreHandler> score;
    Ref<AudioSource> fireloop;
    Ref<MainMenuGUI> menu;
    Ref<InGameGUI> inGame;
    Ref<GameOverGUI> gameOver;
    Ref<IncreaseText> popup;
    Ref<PlayerController> player;

    // Creates the objects and connects by hand the references that the components need. Each call
    // reassigns every Ref above, so after a reload the same names lead to the new scene's
    // components, and a raw reference taken earlier must not be used again.
    void build(Engine& e) {
        GameObject* game = e.createObject("Game");
        manager = game->addComponent<TavrikGameManager>();
        events = game->addComponent<GameEventsCollection>();
        score = game->addComponent<ScoreHandler>();

        static const char* const kClips[] = {"MenuButton", "GameOver",  "CollectRing",
                                             "LevelPass",  "RingSmash", "Swoosh"};
        SoundsManager* sounds = testing::addSoundsManager(e, kClips, 0.5f);
        fireloop = e.createObject("FireLoop")->addComponent<AudioSource>();
        fireloop->clip = clip("Fire", 1);
        fireloop->loop = true;
        // The loop starts by itself, so a death finds a playing source and its pause can be
        // checked.
        fireloop->playOnAwake = true;
        sounds->fireloop = fireloop;

        auto* gui = e.createObject("GUI")->addComponent<GUIManager>();
        GameObject* menuObject = e.createObject("MainMenu");
        menu = menuObject->addComponent<MainMenuGUI>();
        GameObject* inGameObject = e.createObject("InGame");
        inGame = inGameObject->addComponent<InGameGUI>();
        // Starts hidden, as does the game-over screen below, so an active object later on proves
        // that the flow has shown it.
        inGameObject->setActive(false);
        GameObject* gameOverObject = e.createObject("GameOverScreen");
        gameOver = gameOverObject->addComponent<GameOverGUI>();
        gameOverObject->setActive(false);
        gui->mainMenuGUI = menu;
        gui->inGameGUI = inGame;
        gui->gameOverGUI = gameOver;

        GameObject* popupObject = e.createObject("Popup");
        // The popup's own label carries the amount, such as "+3"; the message is a second label on
        // a child object.
        popupObject->addComponent<TextLabel>();
        popup = popupObject->addComponent<IncreaseText>();
        popup->messageText = e.createObject("Message", popupObject)->addComponent<TextLabel>();
        popup->anim = popupObject->addComponent<AnimationPlayer>();

        // Every build adds an ad front, although the first one survives reloads. That is why no
        // Ref to it is kept here and the tests go through AdNetworks::instance.
        e.createObject("Ads")->addComponent<AdNetworks>();

        // The controller stays switched off: only its registration and position are used.
        GameObject* ball = e.createObject("Player");
        ball->setPosition({playerX, 0, 0});
        player = ball->addComponent<PlayerController>();
        player->setEnabled(false);
    }
};

// SetUp() prepares the static state but loads nothing. A test first writes the preferences it
// needs and sets scene.playerX, then calls load(), because both are read while the scene is being
// created.
class GameFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // These settings do not belong to a scene, so a value left by one test would otherwise
        // carry over into the next.
        SoundsManager::audioEnabled = true;
        AdNetworks::interstitialCounter = 0;
        AdNetworks::interstitialRequests = 0;
        AudioListener::setVolume(1);
        h.engine().setTrace(&ads);
    }
    // The observers are locals of the test bodies, so the store must not keep pointing at one
    // while the harness shuts down.
    void TearDown() override { h.prefs().setObserver(nullptr); }

    // The single step runs the first update, which sets the time scale to 1.1. Tests that look at
    // the state straight after creation call h.load() themselves. The builder is used again by
    // reloadScene(), so it fills the same scene member.
    void load() {
        h.load("Game", [this](Engine& e) { scene.build(e); });
        h.step();
    }
    // The reference is checked first because it is empty until a scene has been built.
    bool gameOverShown() { return scene.gameOver && scene.gameOver->gameObject().activeSelf(); }

    testing::Harness h;
    EventTrace ads{"ad"};
    FlowScene scene;
};

// ------------------------------------------------------------------ score keeping

TEST(SaturatingMath, StopsAtThe32BitLimits) {
    struct Case {
        int32_t a, b, sum, difference;
    };
    // Each pair is both added and subtracted. In the last row -1 - 2147483647 is exactly INT_MIN,
    // so it fits without clamping, while 0 - INT_MIN would be 2147483648, one too many, and stops
    // at INT_MAX.
    for (Case c : std::vector<Case>{
             {1, 2, 3, -1},
             {INT_MAX, 1, INT_MAX, INT_MAX - 1},
             {INT_MAX, INT_MAX, INT_MAX, 0},
             {INT_MIN, -1, INT_MIN, INT_MIN + 1},
             {INT_MIN, INT_MIN, INT_MIN, 0},
             {0, INT_MIN, INT_MIN, INT_MAX},  // -INT_MIN itself does not exist
             {-1, INT_MAX, INT_MAX - 1, INT_MIN},
         }) {
        EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(saturatingSub(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

TEST_F(GameFlowTest, ScoreHandlerReadsTheStoreWhenCreated) {
    load();
    EXPECT_EQ(scene.score->highScore, 0);
    EXPECT_EQ(scene.score->numberOfGames, 0);
    EXPECT_EQ(scene.score->specialPoints, 0);
    EXPECT_EQ(scene.score->lifetimeScore, 0);

    // The handler already exists here, so these values can reach it only through the new one made
    // by the reload. No step follows, which shows that reading happens at creation and that
    // instance already means the new handler.
    h.prefs().setInt("HIGHSCORE", 42);
    h.prefs().setInt("LIFETIMESCORE", 300);
    h.prefs().setInt("SPECIALPOINTS", 17);
    h.prefs().setInt("NUMBEROFGAMES", 9);
    h.engine().reloadScene();
    EXPECT_EQ(ScoreHandler::instance->highScore, 42);
    EXPECT_EQ(ScoreHandler::instance->lifetimeScore, 300);
    EXPECT_EQ(ScoreHandler::instance->specialPoints, 17);
    EXPECT_EQ(ScoreHandler::instance->numberOfGames, 9);
}

// A damaged store's negative counts read as 0, each said once in the log.
TEST_F(GameFlowTest, NegativeStoredCountsReadAsZero) {
    h.prefs().setInt("HIGHSCORE", -1);
    h.prefs().setInt("SPECIALPOINTS", -500);
    h.prefs().setInt("NUMBEROFGAMES", -3);
    h.prefs().setInt("LIFETIMESCORE", 12);
    load();
    EXPECT_EQ(scene.score->highScore, 0);
    EXPECT_EQ(scene.score->specialPoints, 0);
    EXPECT_EQ(scene.score->numberOfGames, 0);
    EXPECT_EQ(scene.score->lifetimeScore, 12);
    // Other lines may be in the log too, so only the errors are compared, in order. The valid
    // lifetime score of 12 must add none.
    std::vector<std::string> errors;
    for (const auto& line : h.log().lines()) {
        if (line.level == LogLevel::error) errors.push_back(line.text);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"stored HIGHSCORE is -1, read as 0",
                                                "stored SPECIALPOINTS is -500, read as 0",
                                                "stored NUMBEROFGAMES is -3, read as 0"}));
}

TEST_F(GameFlowTest, IncreaseScoreRaisesTheHighScoreOnlyWhenBeaten) {
    h.prefs().setInt("HIGHSCORE", 10);
    h.prefs().setInt("LIFETIMESCORE", 100);
    load();
    // Attached after load(), so writes made while the scene is created are not counted.
    WriteCounter counter;
    h.prefs().setObserver(&counter);
    ScoreHandler& s = *scene.score;

    // The calls add 0, 10 and 1. The score passes the stored best of 10 only with the last one, at
    // 11, and the lifetime score ends at 100 + 11 = 111.
    s.increaseScore(0);  // the lifetime score is written even when nothing changes
    EXPECT_EQ(counter.writes["LIFETIMESCORE"], 1);
    EXPECT_EQ(counter.writes["HIGHSCORE"], 0);
    s.increaseScore(10);  // a tie is not a new best
    EXPECT_EQ(counter.writes["HIGHSCORE"], 0);
    s.increaseScore(1);
    EXPECT_EQ(s.highScore, 11);
    EXPECT_EQ(h.prefs().getInt("HIGHSCORE"), 11);
    EXPECT_EQ(h.prefs().getInt("LIFETIMESCORE"), 111);
}

TEST_F(GameFlowTest, StoredCountersSaturateInsteadOfOverflowing) {
    h.prefs().setInt("SPECIALPOINTS", INT_MAX - 1);
    h.prefs().setInt("LIFETIMESCORE", INT_MAX);
    h.prefs().setInt("NUMBEROFGAMES", INT_MAX);
    load();
    ScoreHandler& s = *scene.score;
    s.increaseSpecialPoints(5);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), INT_MAX);
    // Removing a negative amount adds: INT_MAX - INT_MIN is far above the range, so the points
    // stay at INT_MAX.
    s.removeSpecialPoints(INT_MIN);
    EXPECT_EQ(s.specialPoints, INT_MAX);
    // Goes from INT_MAX to 0, then to -INT_MAX, which is one above INT_MIN. Taking 5 more would
    // pass the limit and stops at INT_MIN.
    s.removeSpecialPoints(INT_MAX);
    s.removeSpecialPoints(INT_MAX);
    s.removeSpecialPoints(5);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), INT_MIN);  // below zero is allowed, not wrapped
    s.increaseScore(7);
    EXPECT_EQ(h.prefs().getInt("LIFETIMESCORE"), INT_MAX);
    // The score is already 7, so this sum is clamped as well, and the high score follows the
    // clamped value.
    s.increaseScore(INT_MAX);
    EXPECT_EQ(s.score, INT_MAX);
    EXPECT_EQ(h.prefs().getInt("HIGHSCORE"), INT_MAX);
    s.incrementNumberOfGames();
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), INT_MAX);
}

TEST_F(GameFlowTest, PointsWonAreShownAndStoredAtOnce) {
    load();
    // No step separates the call from the checks, so storing the points, setting the label and
    // starting the animation must all happen inside it.
    scene.events->IncreasePoint(3);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), 3);
    EXPECT_EQ(scene.popup->gameObject().getComponent<TextLabel>()->text, "+3");
    EXPECT_EQ(scene.popup->anim->plays(), 1);
}

// ------------------------------------------------------------------ language

TEST(LanguageChoice, DeviceLanguageMapsToATranslation) {
    struct Case {
        const char* device;
        const char* language;
    };
    // Names match exactly, including case: "german" falls back to English just as the untranslated
    // "Korean" does. Both Chinese scripts share one translation.
    for (Case c : std::vector<Case>{{"English", "English"},
                                    {"German", "German"},
                                    {"Spanish", "Spanish"},
                                    {"French", "French"},
                                    {"Italian", "Italian"},
                                    {"Japanese", "Japanese"},
                                    {"Portuguese", "Portuguese"},
                                    {"Russian", "Russian"},
                                    {"Turkish", "Turkish"},
                                    {"Vietnamese", "Vietnamese"},
                                    {"ChineseSimplified", "Chinese"},
                                    {"ChineseTraditional", "Chinese"},
                                    {"Chinese", "Chinese"},
                                    {"Korean", "English"},
                                    {"Dutch", "English"},
                                    {"german", "English"},
                                    {"", "English"}}) {
        EXPECT_EQ(interfaceLanguageFor(c.device), c.language) << c.device;
    }
}

TEST_F(GameFlowTest, EverySceneLoadPicksTheLanguageWhenTheManagerIsCreated) {
    h.engine().services().deviceLanguage = "ChineseTraditional";
    // Called directly because load() would also step, and then an update could have set the
    // language.
    h.load("Game", [this](Engine& e) { scene.build(e); });
    // Chosen during creation, before any first update.
    EXPECT_EQ(h.rt.localization.language(), "Chinese");
    EXPECT_EQ(h.log().texts(), (std::vector<std::string>{"Chinese", "random value"}));

    // A language changed while running takes effect at the next load.
    h.engine().services().deviceLanguage = "Korean";
    // Without this the comparison below would also see the lines of the first load.
    h.log().clear();
    h.engine().reloadScene();
    EXPECT_EQ(h.rt.localization.language(), "English");
    EXPECT_EQ(h.log().texts(), (std::vector<std::string>{"English", "random value"}));
}

// ------------------------------------------------------------------ run lifecycle

TEST_F(GameFlowTest, FirstUpdateSetsFrameRateAndTimeScale) {
    load();
    // This scale shortens later waits: one second of game time takes 1 / 1.1, about 0.91 real
    // seconds, or roughly 55 steps of 1/60.
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    EXPECT_EQ(h.engine().time().targetFrameRate, 60);
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::menu);
}

TEST_F(GameFlowTest, StartGameResetsCountsAndShowsTheRun) {
    load();
    // Leftovers of an earlier run are planted, so the cleared values below can come only from
    // StartGame().
    scene.score->score = 7;
    scene.score->secondaryScore = 3;
    scene.manager->oneMoreChanceUsed = true;
    scene.manager->StartGame();
    EXPECT_EQ(scene.score->score, 0);
    EXPECT_EQ(scene.score->secondaryScore, 0);
    EXPECT_FALSE(scene.manager->oneMoreChanceUsed);
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 1);
    EXPECT_TRUE(scene.inGame->gameObject().activeSelf());
    EXPECT_TRUE(AdNetworks::instance->bannerShown());
    EXPECT_TRUE(scene.events->GameStarted);
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::game);
}

TEST_F(GameFlowTest, EachPlayPressCountsAGameAndAReloadDoesNot) {
    load();
    scene.menu->OnPlayButtonClick();
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 1);  // before the run has done anything
    EXPECT_FALSE(scene.menu->gameObject().activeSelf());
    h.step(10);
    // Goes back to the menu with the stored count of 1. scene.menu is a new object afterwards, and
    // the next press is made on that one.
    h.engine().reloadScene();
    h.step(10);
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 1);
    EXPECT_EQ(scene.score->numberOfGames, 1);
    scene.menu->OnPlayButtonClick();
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 2);
}

TEST_F(GameFlowTest, DeathAddsTheDistanceTruncatedTowardZero) {
    struct Case {
        float x;
        int earned;
    };
    // The score is x / 6 with the fraction dropped: 59.9 / 6 = 9.98 gives 9, and -11 / 6 = -1.83
    // gives -1, not -2. A distance too large for an int, such as 1e12, ends at INT_MAX.
    for (Case c : std::vector<Case>{{59.9f, 9},
                                    {-11, -1},
                                    {0, 0},
                                    {3, 0},
                                    {5.99f, 0},
                                    {6, 1},
                                    {-5.9f, 0},
                                    {1e12f, INT_MAX}}) {
        SCOPED_TRACE(c.x);
        // The previous case changed both values, so they are set again, and before load(), since
        // the new handler reads them when created.
        h.prefs().setInt("HIGHSCORE", 5);
        h.prefs().setInt("LIFETIMESCORE", 20);
        scene.playerX = c.x;
        load();
        WriteCounter counter;
        h.prefs().setObserver(&counter);
        scene.manager->StartGame();
        scene.events->Death();
        // The counter lives for one pass of the loop, so it has to be detached before the pass
        // ends. This also keeps the next case's preset writes out of its count.
        h.prefs().setObserver(nullptr);
        EXPECT_EQ(scene.score->score, c.earned);
        // A negative distance lowers the lifetime score: 20 - 1 = 19 for x = -11.
        EXPECT_EQ(h.prefs().getInt("LIFETIMESCORE"), saturatingAdd(20, c.earned));
        EXPECT_EQ(h.prefs().getInt("HIGHSCORE"), c.earned > 5 ? c.earned : 5);
        // A run that beats the best of 5 writes it exactly once; a score of 1 leaves the key
        // untouched.
        EXPECT_EQ(counter.writes["HIGHSCORE"], c.earned > 5 ? 1 : 0);
        EXPECT_TRUE(scene.events->isDead());
    }
}

TEST_F(GameFlowTest, ASecondDeathReportDoesNothing) {
    scene.playerX = 60;
    load();
    EventTrace sounds("sound");
    // Takes the place of the fixture's ad trace for this test. It is a local, so it is detached
    // again at the end.
    h.engine().setTrace(&sounds);
    scene.manager->StartGame();
    scene.events->Death();
    scene.events->Death();
    // Well past the wait of about 55 steps, so a second game-over routine would have asked for its
    // own interstitial by now. The score would have shown the repeat as 20 instead of 10.
    h.step(120);
    EXPECT_EQ(scene.score->score, 10);
    EXPECT_EQ(sounds.count("clip", "GameOver"), 1);
    EXPECT_EQ(AdNetworks::interstitialRequests, 1);
    h.engine().setTrace(nullptr);
}

TEST_F(GameFlowTest, GameOverScreenFollowsOneSecondOfGameTime) {
    scene.playerX = 30;
    load();
    scene.manager->StartGame();
    // Drops the ShowBanner call of StartGame(), so the list compared below holds only what the
    // game over did.
    ads.events.clear();
    double diedAt = h.engine().time().realTime;
    scene.events->Death();

    // At once: the fire loop is paused (not stopped) and the game-over sound starts.
    EXPECT_TRUE(scene.fireloop->isPaused());
    EXPECT_NE(h.find("GameOver_AudioSource"), nullptr);
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::game);
    EXPECT_TRUE(AdNetworks::instance->bannerShown());

    ASSERT_TRUE(h.stepUntil([&] { return gameOverShown(); }, 120));
    // The wait is one second of game time at scale 1.1. It can end only on a step, hence the
    // tolerance of one frame plus a little for rounding.
    EXPECT_NEAR(h.engine().time().realTime - diedAt, 1.0 / 1.1, 1.0 / 60 + 1e-6);
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::gameover);
    EXPECT_FALSE(scene.inGame->gameObject().activeSelf());
    EXPECT_FALSE(AdNetworks::instance->bannerShown());
    // The order matters: the banner is taken down before the interstitial is asked for.
    EXPECT_EQ(ads.values("call"), (std::vector<std::string>{"HideBanner", "ShowInterstitial"}));
    EXPECT_EQ(AdNetworks::instance->interstitialsShown(), 1);
}

TEST_F(GameFlowTest, TheGameOverWaitStandsStillAtTimeScaleZero) {
    load();
    scene.manager->StartGame();
    // Set after load(), because the first update would otherwise replace it with 1.1.
    h.engine().setTimeScale(0);
    scene.events->Death();
    h.step(600);
    EXPECT_FALSE(gameOverShown());
    h.engine().setTimeScale(1);
    // At scale 1, 59 steps make 59/60 of a second, just short of the wait. The few steps allowed
    // afterwards cover the last frame and rounding.
    h.step(59);
    EXPECT_FALSE(gameOverShown());
    EXPECT_TRUE(h.stepUntil([&] { return gameOverShown(); }, 3));
}

TEST_F(GameFlowTest, AReloadDuringTheGameOverWaitEndsIt) {
    load();
    scene.manager->StartGame();
    scene.events->Death();
    // Fewer than the 55 or so steps of the wait, so the routine is still pending when the scene is
    // reloaded.
    h.step(20);
    h.engine().reloadScene();
    h.step(120);
    EXPECT_FALSE(gameOverShown());
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::menu);
    EXPECT_FALSE(scene.events->isDead());
    // This counter is static and survives the reload, so 0 means that the old wait never reached
    // its end.
    EXPECT_EQ(AdNetworks::interstitialRequests, 0);
    // The old manager's routine went with it; what runs now is the new scene's own.
    EXPECT_EQ(h.engine().find("GameOver_AudioSource"), nullptr);
}

TEST_F(GameFlowTest, EveryRunShowsTheBannerAndEveryGameOverHidesIt) {
    load();
    // The first run from the menu, the next two from play again, which starts them at once.
    scene.menu->OnPlayButtonClick();
    for (int run = 0; run < 3; ++run) {
        EXPECT_TRUE(AdNetworks::instance->bannerShown()) << run;
        scene.events->Death();
        ASSERT_TRUE(h.stepUntil([&] { return gameOverShown(); }, 120));
        EXPECT_FALSE(AdNetworks::instance->bannerShown()) << run;
        // Pressing play again after the last game over would start a fourth run and bring the
        // banner count to 4.
        if (run == 2) break;
        scene.gameOver->OnPlayButtonClick();
        ASSERT_TRUE(h.stepUntil([] { return AdNetworks::instance->bannerShown(); }, 5)) << run;
    }
    EXPECT_EQ(ads.count("call", "ShowBanner"), 3);
    EXPECT_EQ(ads.count("call", "HideBanner"), 3);
}

// ------------------------------------------------------------------ ads front

class AdsTest : public GameFlowTest {
  protected:
    // Builds a scene with nothing but the ad front. The references in scene stay empty here, so
    // these tests must not use them.
    void loadAds() {
        h.load("Game", [](Engine& e) { e.createObject("Ads")->addComponent<AdNetworks>(); });
        h.step();
    }
    // Returns the numbers, counted from 1, of the requests that really showed an interstitial,
    // recognised by a rise in the shown count. The front is looked up through instance each time,
    // so the loop also works across reloads.
    std::vector<int> shownRequests(int requests, bool reloadBetween) {
        std::vector<int> shown;
        for (int i = 1; i <= requests; ++i) {
            int before = AdNetworks::instance->interstitialsShown();
            AdNetworks::instance->ShowInterstitial();
            if (AdNetworks::instance->interstitialsShown() > before) shown.push_back(i);
            if (reloadBetween) {
                h.engine().reloadScene();
                h.step();
            }
        }
        return shown;
    }
};

TEST_F(AdsTest, OneInterstitialInEveryNCountedRequests) {
    struct Case {
        int n;
        std::vector<int> shown;
    };
    // The first counted request shows an interstitial, then every nth after it: with 3 these are
    // 1, 4 and 7. A setting of 0 acts like 1 and shows them all.
    for (const Case& c : std::vector<Case>{
             {1, {1, 2, 3, 4, 5}}, {0, {1, 2, 3, 4, 5}}, {2, {1, 3, 5}}, {3, {1, 4, 7}}}) {
        SCOPED_TRACE(c.n);
        // SetUp() runs once for the whole test, so a count left by the previous case would shift
        // the pattern of the next.
        AdNetworks::interstitialCounter = 0;
        loadAds();
        AdNetworks::instance->LoadInterstitialEveryXCalls = c.n;
        int requests = c.shown.back();
        EXPECT_EQ(shownRequests(requests, false), c.shown);
        // The front survives scene loads, so the engine is shut down to give the next case a new
        // one.
        h.engine().shutdown();
    }
}

TEST_F(AdsTest, TheFrontAndItsCountSurviveReloads) {
    loadAds();
    // Kept as a plain pointer only to compare identity after the reloads.
    AdNetworks* front = AdNetworks::instance.get();
    front->LoadInterstitialEveryXCalls = 3;
    // The same pattern as without reloads, so both the running count and the setting of 3 have
    // been kept.
    EXPECT_EQ(shownRequests(5, true), (std::vector<int>{1, 4}));
    EXPECT_EQ(AdNetworks::instance.get(), front);
    // Each of the five reloads built another "Ads" object, and none of these copies may remain.
    EXPECT_EQ(h.engine().findAll("Ads").size(), 1u);
    EXPECT_EQ(AdNetworks::interstitialRequests, 5);
}

TEST_F(AdsTest, ButtonInterstitialsAreNotCountedAndSwitchingOffStopsTheRest) {
    loadAds();
    AdNetworks& front = *AdNetworks::instance;
    front.LoadInterstitialEveryXCalls = 3;
    front.ShowInterstitial();
    for (int i = 0; i < 3; ++i)
        front.ShowInterstitialOnButtonClick();
    // One counted request and three button presses make four shown, while the request count stays
    // at 1.
    EXPECT_EQ(front.interstitialsShown(), 4);
    EXPECT_EQ(AdNetworks::interstitialRequests, 1);

    front.ShowBanner();
    front.gameObject().setActive(false);
    EXPECT_FALSE(front.bannerShown());
    EXPECT_FALSE(front.adsOn());
    front.ShowBanner();
    // Switched off, the front neither shows this request nor counts it.
    front.ShowInterstitial();
    EXPECT_FALSE(front.bannerShown());
    EXPECT_EQ(AdNetworks::interstitialRequests, 1);
    // The button path still works while the front is off, taking the shown count from 4 to 5.
    front.ShowInterstitialOnButtonClick();
    EXPECT_EQ(front.interstitialsShown(), 5);
}

TEST_F(AdsTest, NetworksSetToNothingShowNothingButStillCount) {
    loadAds();
    AdNetworks& front = *AdNetworks::instance;
    front.bannerNetwork = AdNetworks::BannersNetwork::nothing;
    front.interstitialNetwork = AdNetworks::InterstitialNetwork::nothing;
    front.ShowBanner();
    front.ShowInterstitial();
    front.ShowInterstitialOnButtonClick();
    EXPECT_FALSE(front.bannerShown());
    EXPECT_EQ(front.interstitialsShown(), 0);
    EXPECT_EQ(AdNetworks::interstitialRequests, 1);
    // The trace records the calls and not what appeared, so all three are listed although nothing
    // was shown.
    EXPECT_EQ(ads.values("call"), (std::vector<std::string>{"ShowBanner", "ShowInterstitial",
                                                            "ShowInterstitialOnButtonClick"}));
}

}  // namespace
}  // namespace tvk
