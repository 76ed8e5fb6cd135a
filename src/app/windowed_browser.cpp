#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "app/windowed.h"
#include "app/windowed_session.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "ui/gui_manager.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"

namespace tvk {
namespace {

// Browsers start sound suspended until the page is touched; some count only the end of a
// touch, or a pointer's release, as the touch that allows it. Every one of these resumes it.
// clang-format off
EM_JS(void, resumeSoundOnTouch, (), {
    var resume = function() {
        var sdl = Module["SDL2"];
        if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") {
            sdl.audioContext.resume();
        }
    };
    ["touchstart", "touchend", "pointerdown", "pointerup", "mousedown", "keydown"].forEach(
        function(name) {
            document.addEventListener(name, resume, {capture: true, passive: true});
        });
});

// What the page (and its end-to-end test) can read of the game: the screen it is on,
// whether the pause screen or the one-more-chance offer shows, the saved best and games count as the game holds them,
// the frames drawn so far and when the first one was.
EM_JS(void, publishState, (const char* state, int paused, int chance, int best, int games,
                           double frames, double firstFrameMs), {
    var t = Module["tavrik"] || (Module["tavrik"] = {});
    t.state = UTF8ToString(state);
    t.paused = !!paused;
    t.chance = !!chance;
    t.best = best;
    t.games = games;
    t.frames = frames;
    if (firstFrameMs >= 0 && t.firstFrameMs === undefined) t.firstFrameMs = firstFrameMs;
});
// clang-format on

const char* stateName() {
    TavrikGameManager* gm = TavrikGameManager::instance.get();
    if (!gm) return "loading";
    switch (gm->gameState) {
        case TavrikGameManager::GameState::menu:
            return "menu";
        case TavrikGameManager::GameState::game:
            return "game";
        case TavrikGameManager::GameState::gameover:
            return "gameover";
        case TavrikGameManager::GameState::shop:
            return "shop";
    }
    return "unknown";
}

struct BrowserLoop {
    std::unique_ptr<WindowedSession> session;
    uint64_t frames = 0;
};

void browserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (!loop->session->frame()) {
        emscripten_cancel_main_loop();
        loop->session.reset();
        publishState("ended", 0, 0, 0, 0, double(loop->frames), -1);
        return;
    }
    ++loop->frames;
    ScoreHandler* score = ScoreHandler::instance.get();
    GUIManager* gui = GUIManager::instance.get();
    bool paused = gui && gui->pauseGUI && gui->pauseGUI->gameObject().activeInHierarchy();
    bool chance =
        gui && gui->oneMoreChanceGUI && gui->oneMoreChanceGUI->gameObject().activeInHierarchy();
    publishState(stateName(), paused, chance, score ? score->highScore : 0,
                 score ? score->numberOfGames : 0, double(loop->frames),
                 loop->frames == 1 ? emscripten_get_now() : -1);
}

}  // namespace

int runWindowed(Runtime& rt, const Options& options, RunReport& report) {
    // The canvas fills the page through its style; SDL follows its size in CSS pixels and
    // the window opens at the page's size.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    WindowOptions wo;
    wo.width = cssWidth > 0 ? int(cssWidth) : options.windowWidth;
    wo.height = cssHeight > 0 ? int(cssHeight) : options.windowHeight;
    wo.pace = false;  // the browser calls each frame when the display wants one
    wo.samples = 4;   // the canvas antialiases itself, as the browser's own drawing does
    std::unique_ptr<WindowedSession> session = WindowedSession::open(rt, options, report, wo);
    if (!session) return 1;
    resumeSoundOnTouch();
    // The loop owns the session; the runtime and report live on in the caller's frame,
    // which the browser keeps as it was (the simulated infinite loop does not unwind it).
    auto* loop = new BrowserLoop{std::move(session)};
    emscripten_set_main_loop_arg(browserFrame, loop, 0, 1);
    return 0;  // not reached
}

}  // namespace tvk
