#include "app/windowed_session.h"

#include <cstdio>
#include <cstdlib>
#include <future>

#include "app/app.h"
#include "app/app_identity.h"
#include "app/backends.h"
#include "app/loop_pacing.h"
#include "assets/house_ad_art.h"
#include "assets/textures.h"
#include "game/tavrik_game_manager.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/render/screenshot.h"
#include "platform/ui/press_router.h"
#include "platform/ui/widgets.h"
#include "platform/window/software_gl.h"
#include "replay/replay_file.h"
#include "scene/game_scene.h"
#include "scene/sound_table.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/main_menu_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Desktop conveniences of the shop: the arrows and the wheel step the row by one item,
// Escape is the back button. True when the key was the shop's.
bool shopKeys(const WindowEvents& ev) {
    ShopGUI* gui = ShopGUI::instance.get();
    if (!gui || !gui->gameObject().activeInHierarchy()) return false;
    if (ShopHandler* shop = ShopHandler::instance.get()) {
        for (int i = 0; i < std::abs(ev.step); ++i)
            shop->StepSelection(ev.step > 0 ? 1 : -1);
    }
    if (!ev.escape) return false;
    gui->OnBackButtonClick();
    return true;
}

// A run is on screen (its display shows), paused or not.
bool runShown() {
    TavrikGameManager* gm = TavrikGameManager::instance.get();
    InGameGUI* inGame = InGameGUI::instance.get();
    return gm && gm->gameState == TavrikGameManager::GameState::game && inGame &&
           inGame->gameObject().activeInHierarchy();
}

bool savePng(Log& log, const std::filesystem::path& path, int w, int h) {
    std::string error;
    if (!writePng(path, readBackBuffer(w, h), &error)) {
        log.error("screenshot: " + error);
        return false;
    }
    log.debug("screenshot: saved " + path.string());
    return true;
}

}  // namespace

WindowedSession::WindowedSession(Runtime& rt, const Options& options, RunReport& report)
    : rt_(rt), options_(options), report_(report) {}

std::unique_ptr<WindowedSession> WindowedSession::open(Runtime& rt, const Options& options,
                                                       RunReport& report, const WindowOptions& wo) {
    std::unique_ptr<WindowedSession> s(new WindowedSession(rt, options, report));
    Log& log = *rt.log;
    std::string error;
    // Before any other thread runs: it sets the environment.
    if (std::string threads = chooseSoftwareRasterizerThreads(wo); !threads.empty())
        log.debug("window: software GL, " + threads + " extra rasterizer threads");
    // What needs no window is made while the window and its GL context are: the sounds and
    // the fonts the screens find. Nothing else touches them until the worker is joined.
    struct Made {
        SoundTable sounds;
        std::unique_ptr<UiRenderer> ui;
    };
#ifdef __EMSCRIPTEN__
    constexpr std::launch kWorker = std::launch::deferred;  // the page has one thread
#else
    constexpr std::launch kWorker = std::launch::async;
#endif
    std::future<Made> made = std::async(kWorker, [] {
        return Made{synthesizeSounds(), std::make_unique<UiRenderer>()};
    });
    const AppIdentity& app = appIdentity();
    WindowOptions titled = wo;
    titled.title = app.title;
    s->window_ = SdlWindow::open(titled, &error);
    if (!s->window_) {
        std::fprintf(stderr, "%s: cannot open a window (%s); try --headless\n", app.name.c_str(),
                     error.c_str());
        return nullptr;
    }
    log.debug("window: " + s->window_->describeContext());
    // The sound device starts to open once the first frame is shown; until it is there the
    // sources that play wait for it (see takeSound).
    AudioListener::setDevice(&s->pendingAudio_);

    GlRendererConfig config;
    config.pictures = [](std::string_view name) { return proceduralPicture(name); };
    config.particlePicture = std::string(kParticleSoft);
    // A window that multisamples its own framebuffer needs no second round of it.
    if (s->window_->samples() > 0) config.samples = 0;
    s->renderer_ = GlRenderer::create(config, &error);
    if (!s->renderer_) {
        std::fprintf(stderr, "%s: cannot draw in this window (%s)\n", app.name.c_str(),
                     error.c_str());
        return nullptr;
    }
    s->renderer_->setFramebufferSize(s->window_->pixelWidth(), s->window_->pixelHeight());
    if (s->window_->samples() == 0) {
        int n = s->renderer_->samples();
        log.debug(n > 0 ? "render: " + std::to_string(n) + "x multisampling"
                        : std::string("render: no multisampling (a software renderer, or none "
                                      "offered)"));
    }
    rt.engine.input().setScreenSize(s->renderer_->width(), s->renderer_->height());
    rt.engine.services().provide<OverlayTurns>(&s->overlays_);
    Made ready = made.get();
    // The share panel shows the picture just saved; everything else is made by code.
    s->sharePanel_ = std::make_unique<SharePanel>(
        rt.engine, rt.urlOpener.get(),
        [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
    SharePanel* panel = s->sharePanel_.get();
    s->ui_ = std::move(ready.ui);
    s->ui_->setSpriteLibrary([panel](const Sprite& sprite) {
        if (std::shared_ptr<const PixelImage> shown = panel->picture(sprite)) return shown;
        std::shared_ptr<const PixelImage> p = proceduralPicture(sprite.name);
        return p ? p : houseAdPicture(sprite.name);
    });
    UiRenderer* ui = s->ui_.get();
    NavigationDriver* navigation = &s->navigation_;
    s->renderer_->setUiSource([ui, navigation](Engine& e, int w, int h, UiDrawList& list) {
        ui->buildUiDrawList(e, w, h, list);
        navigation->appendFocusRing(e, w, h, list);
    });

    useSounds(std::move(ready.sounds));

    // Shares take the frame the window has just drawn; dialogs are cards of our own UI layer.
    WindowServices services = makeWindowServices(
        rt, options, app,
        [panel](const ShareResult& result, std::shared_ptr<const PixelImage> picture,
                const std::string& text) { panel->show(result, std::move(picture), text); });
    rt.share = std::move(services.share);
    s->shareWantsFrame_ = std::move(services.wantsFrame);
    s->shareTakeFrame_ = std::move(services.takeFrame);
    s->dialogCards_ = services.dialogs.get();
    rt.dialogs = std::move(services.dialogs);
    rt.haptics = std::move(services.haptics);
    rt.wireServices();

    Engine& engine = rt.engine;
    s->bot_ = std::make_unique<AutoplayBot>(engine, s->botPointer_);
    engine.setFrameClock(&s->frameClock_);
    InputDevice* pointer =
        options.autoplay ? static_cast<InputDevice*>(&s->botPointer_) : &s->window_->pointer();
    engine.setInputDevice(pointer);
    engine.setRenderer(s->renderer_.get());
    // Presses go to the screens' buttons at the start of the frame, before the ball sees them.
    s->pressRouter_ = std::make_unique<UiPressRouter>(engine);
    engine.input().setPressRouter(s->pressRouter_.get());
    SceneSettings settings = sceneSettings(options);
    settings.feel = true;  // seen and heard: a smash lands
    // The viewer plays kept runs and replay files in this engine, between runs. It is there
    // before the first load is built, whose screens offer WATCH only where there is a viewer.
    s->watch_ = std::make_unique<ReplayWatch>(
        rt,
        ReplayWatch::Live{pointer, s->pressRouter_.get(), engine.frameTap(), s->renderer_.get(),
                          runSceneBuilder(rt, options, settings)},
        settings);
    engine.services().provide<ReplayViewing>(s->watch_.get());
    engine.loadScene(kGameSceneName, runSceneBuilder(rt, options, settings));
    if (options.watchPath) {
        Replay replay;
        if (std::string why = openReplayFile(*options.watchPath, replay); !why.empty()) {
            std::fprintf(stderr, "%s: error: cannot watch %s\n", app.name.c_str(), why.c_str());
            return nullptr;
        }
        s->watch_->start(std::move(replay));
    }
    s->started_ = WallClock::now();
    return s;
}

WindowedSession::~WindowedSession() {
    // The scene goes while the GL context and the sound device still exist.
    Engine& engine = rt_.engine;
    engine.services().provide<OverlayTurns>(nullptr);
    engine.services().provide<ReplayViewing>(nullptr);
    overlays_.clear();
    engine.shutdown();
    watch_.reset();
    engine.setRenderer(nullptr);
    engine.setInputDevice(nullptr);
    engine.input().setPressRouter(nullptr);
    engine.setFrameClock(nullptr);
    AudioListener::setDevice(nullptr);
    // Sound ends before the window does; a device still opening is waited for and closed.
    audioOpening_.reset();
    audio_.reset();
    rt_.share.reset();
    rt_.dialogs.reset();
    rt_.haptics.reset();
    rt_.wireServices();
}

bool WindowedSession::backLeaves() const {
    MainMenuGUI* menu = MainMenuGUI::instance.get();
    return menu && menu->gameObject().activeInHierarchy() &&
           !(dialogCards_ && dialogCards_->dialogOpen()) && !(sharePanel_ && sharePanel_->open());
}

// Sound is welcome but never required: without a device the game runs silent. Looked for
// at the start of each frame until the opening is over, so no frame waits for it; the
// sources that play meanwhile are heard from the moment it comes.
void WindowedSession::takeSound() {
    if (!audioOpening_ || !audioOpening_->ready()) return;
    audio_ = audioOpening_->take(*rt_.log);
    if (audio_) {
        pendingAudio_.handOver(*audio_);
    } else {
        AudioListener::setDevice(nullptr);
    }
}

bool WindowedSession::frame() {
    Engine& engine = rt_.engine;
    Log& log = *rt_.log;
    GlRenderer& renderer = *renderer_;
    takeSound();
    window_->setTextWanted(engine.input().textWanted());
    WindowEvents ev = window_->pollEvents();
    const bool back = std::exchange(backPressed_, false);
    if (back) ev.escape = true;
    if (!ev.typed.empty()) engine.input().addTyped(ev.typed);
    if (ev.resized) renderer.setFramebufferSize(ev.width, ev.height);
    if (ev.quit) {
        if (options_.screenshotPath) {
            renderer.render(engine);
            shotFailed_ =
                !savePng(log, *options_.screenshotPath, renderer.width(), renderer.height());
        }
        return false;
    }
    // A phone game pauses when it goes to the background (or the page is hidden). Escape, or
    // a gamepad's Back, first closes the card or panel on top (the rate card without a
    // choice; a note only outside a run); else it pauses and resumes a run and elsewhere
    // takes the shown screen's way back, unless the shop took it as its back button; a
    // gamepad's Start pauses and resumes.
    const bool playing = runShown();
    dialogCards_->setPlaying(playing);
    bool backTaken = false;
    if (ev.escape || ev.nav.back)
        backTaken = dialogCards_->closeTop(!playing) || sharePanel_->close();
    // Nothing below a card or the panel steps the shop.
    const bool covered = dialogCards_->dialogOpen() || sharePanel_->open();
    navigation_.setShopCovered(covered);
    bool shopEscape = !covered && shopKeys(ev);
    if (GUIManager* gui = GUIManager::instance.get()) {
        if (((ev.escape && !shopEscape) || ev.nav.back) && !backTaken) {
            bool tutorial = gui->tutorialGUI && gui->tutorialGUI->gameObject().activeInHierarchy();
            if (!tutorial && (gui->ClockStoppingScreenShown() || runShown())) {
                gui->OnEscapeKey();
            } else if (!navigation_.back(engine, renderer.width(), renderer.height())) {
                // Only the main menu is left by it; elsewhere it does what Escape does.
                MainMenuGUI* menu = MainMenuGUI::instance.get();
                backUnused_ = back && menu && menu->gameObject().activeInHierarchy();
            }
        }
        if (ev.nav.start) gui->OnEscapeKey();
        if (ev.focusLost || ev.hidden) gui->OnFocusLost();
    }
    if (!options_.autoplay) navigation_.beforeFrame(engine, *window_, ev);

    // Out of sight nothing is drawn and nothing runs until the window is back (or it is time
    // to quit); a paused game in the background draws a few frames a second. Where the
    // browser calls the frames, it has already stopped calling them for a hidden page.
    WindowPresence presence{window_->visible(), window_->focused(), engine.time().timeScale == 0};
    int rate = frameRateFor(presence, engine.time().targetFrameRate);
    if (rate == 0) {
        double left = options_.quitAfter > 0 ? options_.quitAfter - since(started_) : 3600.0;
        if (left > 0) {
            if (window_->paces()) window_->waitForEvents(left);
            return true;
        }
    }

    engine.input().setScreenSize(renderer.width(), renderer.height());
    if (options_.autoplay) bot_->act();
    pressRouter_->setScreenSize(renderer.width(), renderer.height());
    if (watch_ && watch_->active()) {
        watch_->runFrame();
    } else {
        engine.runFrame();
    }
    report_.observe(engine);
    if (shareWantsFrame_()) shareTakeFrame_(readBackBuffer(renderer.width(), renderer.height()));

    if (ev.screenshot) {
        std::string why;
        std::filesystem::path saved =
            saveScreenshot(renderer.width(), renderer.height(), appIdentity().filePrefix, &why);
        if (saved.empty()) {
            log.error("screenshot: " + why);
        } else {
            log.debug("screenshot: saved " + saved.string());
        }
    }
    bool stop = (options_.quitAfter > 0 && since(started_) >= options_.quitAfter) ||
                (options_.runs > 0 && report_.finishedRuns() >= options_.runs) ||
                (options_.gameSeconds > 0 && engine.time().time >= options_.gameSeconds);
    if (stop && options_.screenshotPath) {
        shotFailed_ = !savePng(log, *options_.screenshotPath, renderer.width(), renderer.height());
    }
    window_->swap(rate > 0 ? rate : engine.time().targetFrameRate);
    if (firstFrame_) {
        firstFrame_ = false;
        char line[96];
        std::snprintf(line, sizeof line,
                      "window: first frame shown %.3f s after the process started",
                      secondsSinceProcessStart());
        log.debug(line);
        audioOpening_ = std::make_unique<SdlMixerOpening>();
    }
    return !stop;
}

}  // namespace tvk
