// The real game in a window, played with a gamepad alone: a virtual controller made through
// SDL's own API is plugged in while the game runs, presses Play, swings, and after the game
// over starts the next run; it is unplugged and plugged in again on the way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/options.h"
#include "platform/window/virtual_display.h"

// The GL driver is unloaded with the window, and what it kept can no longer be named, so this
// whole-game binary leaves the leak check to the suites that run the game headless.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A controller that exists only in SDL, with the standard buttons and axes.
class VirtualPad {
  public:
    bool plug() {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ < 0) return false;
        joystick_ = SDL_JoystickOpen(index_);
        return joystick_ != nullptr;
    }
    void unplug() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
    }
    void hold(SDL_GameControllerButton b, std::chrono::milliseconds time) {
        SDL_JoystickSetVirtualButton(joystick_, b, 1);
        std::this_thread::sleep_for(time);
        SDL_JoystickSetVirtualButton(joystick_, b, 0);
        std::this_thread::sleep_for(150ms);
    }

  private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

struct Stored {
    int writes = 0;   // how often the trace shows `key` written
    int highest = 0;  // the highest value written
};
Stored stored(const fs::path& trace, const std::string& key) {
    std::ifstream in(trace);
    std::string line;
    Stored s;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("ev", "") == "prefs" && j.value("key", "") == key) {
            ++s.writes;
            if (j.contains("value") && j["value"].is_number_integer())
                s.highest = std::max(s.highest, j["value"].get<int>());
        }
    }
    return s;
}

TEST(GamepadTest, PlaysARunAndTheMenusWithAControllerPluggedInWhileRunning) {
    std::string error;
    auto display = tvk::VirtualDisplay::start(1000, 1000, &error);
    if (!display) GTEST_SKIP() << "no display: " << error;
    char pattern[] = "/tmp/tavrik-pad-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);

    tvk::Options o;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.quitAfter = 40;
    o.prefsPath = (dir / "prefs.sqlite").string();
    o.tracePath = (dir / "trace.jsonl").string();
    o.adFill = 0;  // no interstitial over the game-over screen
    o.videoFill = 0;

    std::atomic<bool> plugged{false};
    std::thread player([&] {
        // The game starts SDL's controller support with its window; plug in after that.
        for (int i = 0; i < 300 && !SDL_WasInit(SDL_INIT_GAMECONTROLLER); ++i)
            std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(2s);
        VirtualPad pad;
        if (!pad.plug()) return;
        plugged = true;
        std::this_thread::sleep_for(500ms);
        // Up shows the focus on Play, a second Up reaches the settings; A opens the card
        // (which draws the player a name) and Back closes it.
        pad.hold(SDL_CONTROLLER_BUTTON_DPAD_UP, 100ms);
        pad.hold(SDL_CONTROLLER_BUTTON_DPAD_UP, 100ms);
        pad.hold(SDL_CONTROLLER_BUTTON_A, 100ms);
        std::this_thread::sleep_for(500ms);
        pad.hold(SDL_CONTROLLER_BUTTON_BACK, 100ms);
        std::this_thread::sleep_for(300ms);
        pad.hold(SDL_CONTROLLER_BUTTON_A, 100ms);  // the menu's Play, nearest the middle
        std::this_thread::sleep_for(1s);
        pad.hold(SDL_CONTROLLER_BUTTON_X, 700ms);      // a face button is the finger: one swing
        pad.hold(SDL_CONTROLLER_BUTTON_START, 100ms);  // pause
        pad.hold(SDL_CONTROLLER_BUTTON_START, 100ms);  // and on
        // Unplugged and back while the ball falls; the game picks it up again.
        pad.unplug();
        std::this_thread::sleep_for(500ms);
        if (!pad.plug()) return;
        // The ball's death adds its score; the game-over screen follows a second later, and
        // A presses its Play, which has the focus.
        const fs::path trace = o.tracePath.value();
        for (int i = 0; i < 200 && stored(trace, "LIFETIMESCORE").writes == 0; ++i)
            std::this_thread::sleep_for(100ms);
        for (int i = 0; i < 10 && stored(trace, "NUMBEROFGAMES").highest < 2; ++i) {
            std::this_thread::sleep_for(1s);
            pad.hold(SDL_CONTROLLER_BUTTON_A, 100ms);
        }
        pad.unplug();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    int status = tvk::runApp(o);
    player.join();
    ASSERT_TRUE(plugged) << "SDL would not make a virtual controller";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stored(dir / "trace.jsonl", "NUMBEROFGAMES").highest, 2)
        << "A started a run from the menu and another from the game-over screen";
    EXPECT_EQ(stored(dir / "trace.jsonl", "settings.playerName").writes, 1)
        << "the settings card opened from the pad";
    fs::remove_all(dir);
}

}  // namespace
