// Presses in the whole game scene on the headless harness, where a finger lands on the
// 720 x 1280 screen.
#include <gtest/gtest.h>

#include <string>

#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"
#include "player/hook.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "support/harness.h"

namespace tvk {
namespace {

class ScreenPressesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
    }

    GameObject* button(const char* screen, const char* name) {
        GameObject* s = h.find(screen);
        return s ? s->findChild(name) : nullptr;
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

}  // namespace
}  // namespace tvk
