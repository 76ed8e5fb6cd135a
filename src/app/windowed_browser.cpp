#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>

#include "app/windowed.h"
#include "app/windowed_session.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/services/house_ads_client.h"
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
// whether the pause screen, the one-more-chance offer or a full-screen ad shows (and whether
// the ad can be closed yet), the saved best and games count as the game holds them, the
// frames drawn so far and when the first one was.
EM_JS(void, publishState, (const char* state, int paused, int chance, int ad, int adClosable,
                           int best, int games, double frames, double firstFrameMs), {
    var t = Module["tavrik"] || (Module["tavrik"] = {});
    t.state = UTF8ToString(state);
    t.paused = !!paused;
    t.chance = !!chance;
    t.ad = !!ad;
    t.adClosable = !!adClosable;
    t.best = best;
    t.games = games;
    t.frames = frames;
    if (firstFrameMs >= 0 && t.firstFrameMs === undefined) t.firstFrameMs = firstFrameMs;
});

// The answer of a GET that the page asked for, as Module.tavrik.http.
EM_JS(void, publishHttp, (const char* url, int ok, const char* body, const char* error), {
    var t = Module["tavrik"] || (Module["tavrik"] = {});
    t.http = {url: UTF8ToString(url), ok: !!ok, body: UTF8ToString(body), error: UTF8ToString(error)};
});
// clang-format on

HttpClient* pageHttp = nullptr;  // the running game's, for tavrik_http_get

}  // namespace

// For the page's own scripts (and its end-to-end test): one GET through the game's HTTP
// service, limits and all, its answer published as Module.tavrik.http in a later frame.
extern "C" EMSCRIPTEN_KEEPALIVE void tavrik_http_get(const char* url) {
    if (!pageHttp || !url) return;
    std::string address = url;
    pageHttp->get(address, [address](const HttpResult& r) {
        publishHttp(address.c_str(), r.ok, r.body.c_str(), r.error.c_str());
    });
}

namespace {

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
    Engine* engine = nullptr;
    uint64_t frames = 0;
};

void browserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (!loop->session->frame()) {
        emscripten_cancel_main_loop();
        pageHttp = nullptr;
        loop->session.reset();
        publishState("ended", 0, 0, 0, 0, 0, 0, double(loop->frames), -1);
        return;
    }
    ++loop->frames;
    ScoreHandler* score = ScoreHandler::instance.get();
    GUIManager* gui = GUIManager::instance.get();
    bool paused = gui && gui->pauseGUI && gui->pauseGUI->gameObject().activeInHierarchy();
    bool chance =
        gui && gui->oneMoreChanceGUI && gui->oneMoreChanceGUI->gameObject().activeInHierarchy();
    GameObject* card = loop->engine->find(kHouseInterstitialName);
    bool ad = card && card->activeInHierarchy();
    GameObject* close = ad ? card->findChild("CloseButton") : nullptr;
    bool adClosable = close && close->activeInHierarchy();
    publishState(stateName(), paused, chance, ad, adClosable, score ? score->highScore : 0,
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
    pageHttp = rt.engine.services().http;
    // The loop owns the session; the runtime and report live on in the caller's frame,
    // which the browser keeps as it was (the simulated infinite loop does not unwind it).
    auto* loop = new BrowserLoop{std::move(session), &rt.engine};
    emscripten_set_main_loop_arg(browserFrame, loop, 0, 1);
    return 0;  // not reached
}

}  // namespace tvk
