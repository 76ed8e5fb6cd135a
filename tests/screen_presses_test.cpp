// Presses in the whole game scene on the headless harness, where a finger lands on the
// 720 x 1280 screen: buttons and full-screen layers take theirs before the ball sees them.
#include <gtest/gtest.h>

#include <string>

#include "game/game_events_collection.h"
#include "game/player_settings.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "player/hook.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "services/ad_networks.h"
#include "support/harness.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/pause_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

// The drawn centre of an object of the screens, found by the UI walk.
class CentreOf final : public UiVisitor {
  public:
    explicit CentreOf(const GameObject* target) : target_(target) {}
    void visit(const UiElement& e) override {
        if (e.object != target_) return;
        UiRect r = e.transform.apply(e.rect);
        centre = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
        found = true;
    }
    Vec2 centre;
    bool found = false;

  private:
    const GameObject* target_;
};

class ScreenPressesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A player who has seen the tutorial: Play starts the run at once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
    }

    GameObject* button(const char* screen, const char* name) {
        GameObject* s = h.find(screen);
        return s ? s->findChild(name) : nullptr;
    }
    // A finger put on the named button of a screen, held a few frames and lifted.
    void tapButton(const char* screen, const char* name) {
        GameObject* target = button(screen, name);
        ASSERT_NE(target, nullptr) << screen << "/" << name;
        CentreOf find(target);
        std::vector<Canvas*> scratch;
        walkUi(h.engine(), h.pressRouter().width(), h.pressRouter().height(), scratch, find);
        ASSERT_TRUE(find.found) << name << " is not shown";
        tap(find.centre.x, find.centre.y);
    }
    void tap(float x, float y) {
        h.pointer().press(x, y);
        h.step(4);
        h.pointer().release();
        h.step(2);
    }
    bool showing(const char* screen) { return h.find(screen)->activeInHierarchy(); }
    PlayerController& ball() { return *PlayerController::instance; }

    testing::Harness h;
};

// A spot free of buttons on every screen.
constexpr float kFreeX = 360, kFreeY = 1000;

TEST_F(ScreenPressesTest, APressOnPauseOrHelpBeforeTheFirstTouchLeavesTheBallWaiting) {
    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {{"PauseButton", "PauseGUI"}, {"TutorialButton", "TutorialGUI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        tapButton("MainMenuGUI", "PlayButton");
        ASSERT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
        EXPECT_FALSE(ball().gameStart) << "the press on Play is not the run's first touch";
        Vec3 start = ball().gameObject().position();

        tapButton("InGameGUI", c.button);
        EXPECT_TRUE(showing(c.screen));
        EXPECT_EQ(h.engine().time().timeScale, 0);
        tapButton(c.screen, "CloseButton");
        EXPECT_FALSE(showing(c.screen));
        h.step(120);
        EXPECT_FALSE(ball().gameStart);
        EXPECT_EQ(ball().gameObject().position(), start) << "the ball still waits";

        tap(kFreeX, kFreeY);
        EXPECT_TRUE(ball().gameStart) << "a touch beside the buttons starts the run";
    }
}

TEST_F(ScreenPressesTest, PauseAndTutorialTakeEveryPressInsideThem) {
    tapButton("MainMenuGUI", "PlayButton");
    tap(kFreeX, kFreeY);
    ASSERT_TRUE(ball().gameStart);

    struct Case {
        const char* opener;
        const char* screen;
        const char* other;  // the clock-stopping screen that must stay shut
    } cases[] = {{"PauseButton", "PauseGUI", "TutorialGUI"},
                 {"TutorialButton", "TutorialGUI", "PauseGUI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        tapButton("InGameGUI", c.opener);
        ASSERT_TRUE(showing(c.screen));
        Vec3 frozen = ball().gameObject().position();
        bool hooked = ball().hooked;

        // The in-game buttons under the layer, the layer's empty parts, a free spot.
        tapButton("InGameGUI", "PauseButton");
        tapButton("InGameGUI", "TutorialButton");
        tap(kFreeX, kFreeY);
        tap(10, 10);
        EXPECT_TRUE(showing(c.screen));
        EXPECT_FALSE(showing(c.other));
        EXPECT_EQ(h.engine().time().timeScale, 0);
        EXPECT_EQ(ball().gameObject().position(), frozen);
        EXPECT_EQ(ball().hooked, hooked);

        // Mid-run, the clock runs again at the run's pace after a count.
        tapButton(c.screen, "CloseButton");
        EXPECT_FALSE(showing(c.screen));
        EXPECT_EQ(h.engine().time().timeScale, 0);
        ASSERT_TRUE(h.stepUntil([&] { return h.engine().time().timeScale > 0; }, 200));
        EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    }
}

// The settings card by touch, over the menu and over the pause screen: it takes every press
// while it is up, and its own buttons work.
TEST_F(ScreenPressesTest, TheSettingsCardTakesThePressesOverTheMenuAndThePause) {
    tapButton("MainMenuGUI", "SettingsButton");
    ASSERT_TRUE(showing("SettingsGUI"));
    tapButton("MainMenuGUI", "PlayButton");
    EXPECT_NE(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
    const std::string drawn = player_settings::playerName(h.prefs());
    tapButton("SettingsGUI", "NewNameButton");
    EXPECT_NE(player_settings::playerName(h.prefs()), drawn);
    tapButton("SettingsGUI", "VibrationButton");
    EXPECT_FALSE(player_settings::vibration(h.prefs()));
    tapButton("SettingsGUI", "CloseButton");
    EXPECT_FALSE(showing("SettingsGUI"));
    EXPECT_TRUE(showing("MainMenuGUI"));

    tapButton("MainMenuGUI", "PlayButton");
    tapButton("InGameGUI", "PauseButton");
    tapButton("PauseGUI", "SettingsButton");
    ASSERT_TRUE(showing("SettingsGUI"));
    tapButton("PauseGUI", "CloseButton");  // under the card
    EXPECT_TRUE(showing("PauseGUI"));
    tapButton("SettingsGUI", "CloseButton");
    EXPECT_FALSE(showing("SettingsGUI"));
    EXPECT_TRUE(showing("PauseGUI"));
    EXPECT_EQ(h.engine().time().timeScale, 0);
}

TEST_F(ScreenPressesTest, APressIsKeptUntilAPhysicsStepHasSeenIt) {
    // Frames far shorter than a physics step, so most frames run none.
    h.frameClock().setStep(0.004);
    Engine& e = h.engine();

    // A finger already down when the run starts is not the run's first touch.
    h.pointer().press(kFreeX, kFreeY);
    h.step(20);
    button("MainMenuGUI", "PlayButton")->getComponent<Button>()->click();  // as the bot does
    h.step(40);
    EXPECT_FALSE(ball().gameStart);
    h.pointer().release();
    h.step(2);

    // Put down right after a step, in a frame that runs none, and held: the next step opens
    // the gate and fires the hook.
    h.stepPhysics(1);
    uint64_t steps = e.time().physicsSteps;
    h.pointer().press(kFreeX, kFreeY);
    h.step(1);
    ASSERT_EQ(e.time().physicsSteps, steps) << "the press frame ran no physics step";
    EXPECT_FALSE(ball().gameStart);
    h.stepPhysics(1);
    EXPECT_TRUE(ball().gameStart);
    Vec3 hook = Hook::current->gameObject().position();
    EXPECT_GT(hook.y, ball().gameObject().position().y) << "the hook flies";
}

TEST_F(ScreenPressesTest, OneClockStoppingScreenAtATimeAndASecondEscapeResumes) {
    GUIManager& gui = *GUIManager::instance;
    PauseGUI& pause = *gui.pauseGUI;
    TutorialGUI& tutorial = *gui.tutorialGUI;
    gui.OnEscapeKey();
    gui.OnFocusLost();
    EXPECT_FALSE(showing("PauseGUI")) << "the menu does not pause";
    tapButton("MainMenuGUI", "PlayButton");
    tap(kFreeX, kFreeY);
    ASSERT_TRUE(ball().gameStart);

    // Over the tutorial neither a key, the focus nor a direct call opens the pause screen.
    tapButton("InGameGUI", "TutorialButton");
    ASSERT_TRUE(showing("TutorialGUI"));
    gui.OnEscapeKey();
    gui.OnFocusLost();
    pause.Activate();
    EXPECT_FALSE(showing("PauseGUI"));
    EXPECT_TRUE(showing("TutorialGUI"));
    tapButton("TutorialGUI", "CloseButton");
    EXPECT_EQ(h.engine().time().timeScale, 0) << "the count back into the run";

    // Escape pauses, during the count too, and a second Escape resumes; a lost focus only
    // ever pauses.
    gui.OnEscapeKey();
    EXPECT_TRUE(showing("PauseGUI"));
    EXPECT_EQ(h.engine().time().timeScale, 0);
    EXPECT_FLOAT_EQ(pause.recordedTimeScale(), 1.1f) << "the pace the count was to restore";
    gui.OnFocusLost();
    pause.Activate();
    tutorial.Activate();
    EXPECT_TRUE(showing("PauseGUI"));
    EXPECT_FALSE(showing("TutorialGUI")) << "no tutorial over the pause screen";
    EXPECT_FLOAT_EQ(pause.recordedTimeScale(), 1.1f) << "the clock before the pause is kept";
    gui.OnEscapeKey();
    EXPECT_FALSE(showing("PauseGUI"));
    ASSERT_TRUE(h.stepUntil([&] { return h.engine().time().timeScale > 0; }, 200));
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    gui.OnFocusLost();
    EXPECT_TRUE(showing("PauseGUI"));
}

// The menu's buttons grow in one after another as it appears; a press takes a button where
// it is laid out from the screen's first frame, off its centre too.
TEST_F(ScreenPressesTest, TheMenuTakesPressesFromItsFirstFrameWhileItGrowsIn) {
    for (int frames : {1, 5, 6, 12}) {
        SCOPED_TRACE(frames);
        h.load(kGameSceneName, buildGameScene);
        h.step(frames);
        GameObject* rate = button("MainMenuGUI", "RateButton");
        ASSERT_LT(rate->localScale().x, 0.5f) << "still growing in";
        CentreOf find(rate);
        std::vector<Canvas*> scratch;
        walkUi(h.engine(), 720, 1280, scratch, find);
        size_t opened = h.urls().opened().size();
        tap(find.centre.x - 60, find.centre.y + 20);
        EXPECT_EQ(h.urls().opened().size(), opened + 1);
    }
}

// The game-over screen appears one second after the death. A press that went down before its
// first frame reached the screen (a finger still on the glass) does nothing on it; one after
// that is a press on it.
TEST_F(ScreenPressesTest, APressFromBeforeAScreenWasShownDoesNothingOnIt) {
    tapButton("MainMenuGUI", "PlayButton");
    tap(kFreeX, kFreeY);
    ASSERT_TRUE(ball().gameStart);
    Ref<TavrikGameManager> run = TavrikGameManager::instance.get();
    GameEventsCollection::instance->Death();
    ASSERT_TRUE(h.stepUntil([this] { return showing("GameOverGUI"); }, 200));
    GameObject* again = button("GameOverGUI", "PlayButton");
    CentreOf find(again);
    std::vector<Canvas*> scratch;
    walkUi(h.engine(), 720, 1280, scratch, find);

    h.pointer().pressBeforeShown(find.centre.x, find.centre.y);
    h.step(3);
    h.pointer().release();
    h.step(2);
    EXPECT_TRUE(run) << "no reload: the result stays";
    EXPECT_TRUE(showing("GameOverGUI"));

    tap(find.centre.x, find.centre.y);
    EXPECT_FALSE(run) << "a press after it showed plays again";
}

// A run's banner does not outlive it: home from the pause screen or the tutorial reloads the
// scene, and the menu there has no banner, as at launch.
TEST_F(ScreenPressesTest, HomeFromAClockStoppingScreenLeavesNoBannerOnTheMenu) {
    struct Case {
        const char* opener;
        const char* screen;
    } cases[] = {{"PauseButton", "PauseGUI"}, {"TutorialButton", "TutorialGUI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        tapButton("MainMenuGUI", "PlayButton");
        ASSERT_TRUE(h.stepUntil([&] { return h.ads().bannerOnScreen(); }, 60));
        tapButton("InGameGUI", c.opener);
        tapButton(c.screen, "HomeButton");
        EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::menu);
        EXPECT_TRUE(showing("MainMenuGUI"));
        EXPECT_FALSE(AdNetworks::instance->bannerShown());
        EXPECT_FALSE(h.ads().bannerOnScreen());
        h.step(60);
        EXPECT_FALSE(h.ads().bannerOnScreen()) << "nor does it come back";
    }
}

}  // namespace
}  // namespace tvk
