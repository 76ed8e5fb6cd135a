#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>

#include "app/windowed.h"
#include "app/windowed_session.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "house/house_ads_client.h"
#include "platform/prefs/local_storage_prefs_store.h"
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
        if (Module["soundStopped"]) return;
        if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") {
            sdl.audioContext.resume();
        }
    };
    ["touchstart", "touchend", "pointerdown", "pointerup", "mousedown", "keydown"].forEach(
        function(name) {
            document.addEventListener(name, resume, {capture: true, passive: true});
        });
});

// A hidden page stops the run (SDL pauses it), and the sound goes quiet with it: the whole
// audio context is suspended until the page shows again. Sound that was not running when
// the page was hidden (never touched yet) stays as it was.
EM_JS(void, suspendSoundWhileHidden, (), {
    document.addEventListener("visibilitychange", function() {
        var sdl = Module["SDL2"];
        var audio = sdl && sdl.audioContext;
        if (!audio || Module["soundStopped"]) return;
        if (document.hidden) {
            if (audio.state === "running") {
                Module["soundHeldWhileHidden"] = true;
                audio.suspend();
            }
        } else if (Module["soundHeldWhileHidden"]) {
            Module["soundHeldWhileHidden"] = false;
            audio.resume();
        }
    });
});

// For good: neither a touch nor the page showing again brings it back.
EM_JS(void, stopSound, (), {
    Module["soundStopped"] = true;
    var sdl = Module["SDL2"];
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "closed") sdl.audioContext.suspend();
});

// Tells the page how the game stopped or could not start ("started", "display",
// "display-lost", "handed-over"), with the reason when there is one.
EM_JS(void, tellPage, (const char* what, const char* why), {
    var t = Module["tavrik"] || (Module["tavrik"] = {});
    var name = UTF8ToString(what);
    if (name === "started") {
        t.started = true;
    } else {
        t.stopped = name;
        t.stopReason = UTF8ToString(why);
    }
    if (typeof Module["onGameState"] === "function") Module["onGameState"](name, UTF8ToString(why));
});

// What the page (and its end-to-end test) can read of the game: the screen it is on,
// whether the pause screen, the one-more-chance offer or a full-screen ad shows (and whether
// the ad can be closed yet), the saved best, games count and special points as the game
// holds them, the frames drawn so far and when the first one was, and the first GL error of
// the last frame; the interface language; whether the back button would leave the game (the
// main menu with nothing over it). The page hears of each frame (Module.onFrame),
// with whether a back press it passed on found no way back in the game.
EM_JS(void, publishState, (const char* state, int paused, int chance, int ad, int adClosable,
                           int best, int games, int points, double frames, double firstFrameMs,
                           int glError, const char* language, int backUnused,
                           int backLeaves), {
    var t = Module["tavrik"] || (Module["tavrik"] = {});
    t.state = UTF8ToString(state);
    t.paused = !!paused;
    t.chance = !!chance;
    t.ad = !!ad;
    t.adClosable = !!adClosable;
    t.best = best;
    t.games = games;
    t.points = points;
    t.frames = frames;
    t.glError = glError;
    if (firstFrameMs >= 0 && t.firstFrameMs === undefined) t.firstFrameMs = firstFrameMs;
    t.language = UTF8ToString(language);
    t.backLeaves = !!backLeaves;
    if (typeof Module["onFrame"] === "function") Module["onFrame"](t, !!backUnused);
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
    Runtime* runtime = nullptr;
    uint64_t frames = 0;
    bool contextRestored = false;
};

BrowserLoop* running = nullptr;  // the page's one game, for the page's calls

// Returning true keeps the browser's default away: a lost context the page has not
// prevented is never given back.
EM_BOOL onContextLost(int, const void*, void*) {
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* arg) {
    static_cast<BrowserLoop*>(arg)->contextRestored = true;
    return EM_TRUE;
}

void stopLoop(BrowserLoop& loop) {
    emscripten_cancel_main_loop();
    pageHttp = nullptr;
    loop.session.reset();
    running = nullptr;
}

void browserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (loop->contextRestored) {
        // The new context holds nothing of the old one's: the renderer makes it all again.
        loop->contextRestored = false;
        std::string why;
        if (!loop->session->renderer().rebuild(&why)) {
            loop->runtime->log->error("render: the display came back unusable (" + why + ")");
            stopLoop(*loop);
            tellPage("display-lost", why.c_str());
            return;
        }
        loop->runtime->log->debug("render: the display came back; everything is drawn again");
    }
    if (!loop->session->frame()) {
        stopLoop(*loop);
        publishState("ended", 0, 0, 0, 0, 0, 0, 0, double(loop->frames), -1, 0, "", 0, 0);
        return;
    }
    ++loop->frames;
    ScoreHandler* score = ScoreHandler::instance.get();
    GUIManager* gui = GUIManager::instance.get();
    bool paused = gui && gui->pauseGUI && gui->pauseGUI->gameObject().activeInHierarchy();
    bool chance =
        gui && gui->oneMoreChanceGUI && gui->oneMoreChanceGUI->gameObject().activeInHierarchy();
    GameObject* card = loop->runtime->engine.find(kHouseInterstitialName);
    bool ad = card && card->activeInHierarchy();
    GameObject* close = ad ? card->findChild("CloseButton") : nullptr;
    bool adClosable = close && close->activeInHierarchy();
    publishState(stateName(), paused, chance, ad, adClosable, score ? score->highScore : 0,
                 score ? score->numberOfGames : 0, score ? score->specialPoints : 0,
                 double(loop->frames), loop->frames == 1 ? emscripten_get_now() : -1,
                 int(loop->session->renderer().lastError()),
                 loop->runtime->localization.language().c_str(), loop->session->takeUnusedBack(),
                 loop->session->backLeaves());
}

}  // namespace

// For the page: another tab of it is to play now. This one writes no more saved data (what
// the browser refused is tried once more), stops its frames and its sound, and the page
// may then hand the saved data over.
extern "C" EMSCRIPTEN_KEEPALIVE void tavrik_hand_over() {
    if (!running) return;
    BrowserLoop& loop = *running;
    if (auto* page = dynamic_cast<LocalStoragePrefsStore*>(loop.runtime->prefs.get())) {
        page->stopWriting();
    }
    loop.runtime->log->debug("prefs: handed over to another tab of the page");
    emscripten_pause_main_loop();
    stopSound();
    running = nullptr;
    tellPage("handed-over", "");
}

// For the page: the phone's back button (the page keeps a history entry of its own to be
// told of it). The next frame takes it as Escape; where the shown screen has no way back,
// the page hears so and leaves.
extern "C" EMSCRIPTEN_KEEPALIVE void tavrik_back() {
    if (running) running->session->pressBack();
}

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
    if (!session) {
        tellPage("display", "");
        return 1;
    }
    resumeSoundOnTouch();
    suspendSoundWhileHidden();
    pageHttp = rt.engine.services().find<HttpClient>();
    // The loop owns the session; the runtime and report live on in the caller's frame,
    // which the browser keeps as it was (the simulated infinite loop does not unwind it).
    auto* loop = new BrowserLoop{std::move(session), &rt};
    running = loop;
    emscripten_set_webglcontextlost_callback("#canvas", loop, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", loop, EM_FALSE, onContextRestored);
    tellPage("started", "");
    emscripten_set_main_loop_arg(browserFrame, loop, 0, 1);
    return 0;  // not reached
}

}  // namespace tvk
