#include "app/windowed.h"

#include <chrono>
#include <cstdio>

#include <SDL.h>

#include "app/app.h"
#include "app/loop_pacing.h"
#include "app/navigation_driver.h"
#include "assets/house_ad_art.h"
#include "assets/textures.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/sdl_mixer_device.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/screenshot.h"
#include "platform/services/log.h"
#include "platform/services/picture_share.h"
#include "platform/ui/press_router.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/widgets.h"
#include "platform/window/sdl_window.h"
#include "scene/game_scene.h"
#include "scene/sound_table.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

using WallClock = std::chrono::steady_clock;

double since(WallClock::time_point t) {
    return std::chrono::duration<double>(WallClock::now() - t).count();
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

int runWindowed(Runtime& rt, const Options& options, RunReport& report) {
    WallClock::time_point launched = WallClock::now();
    Log& log = *rt.log;

    WindowOptions wo;
    wo.width = options.windowWidth;
    wo.height = options.windowHeight;
    wo.fullscreen = options.fullscreen;
    std::string error;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(wo, &error);
    if (!window) {
        std::fprintf(stderr, "tavrik: cannot open a window (%s); try --headless\n", error.c_str());
        return 1;
    }
    log.debug("window: " + window->describeContext());

    GlRendererConfig config;
    config.pictures = [](std::string_view name) { return proceduralPicture(name); };
    config.particlePicture = std::string(kParticleSoft);
    std::unique_ptr<GlRenderer> renderer = GlRenderer::create(config, &error);
    if (!renderer) {
        std::fprintf(stderr, "tavrik: cannot draw in this window (%s)\n", error.c_str());
        return 1;
    }
    renderer->setFramebufferSize(window->pixelWidth(), window->pixelHeight());
    rt.engine.input().setScreenSize(renderer->width(), renderer->height());
    UiRenderer ui;
    ui.setSpriteLibrary([](const Sprite& s) {
        std::shared_ptr<const PixelImage> p = proceduralPicture(s.name);
        return p ? p : houseAdPicture(s.name);
    });
    NavigationDriver navigation;
    renderer->setUiSource([&ui, &navigation](Engine& e, int w, int h, UiDrawList& list) {
        ui.buildUiDrawList(e, w, h, list);
        navigation.appendFocusRing(e, w, h, list);
    });

    // Sound is welcome but never required: without a device the game runs silent.
    useSynthesizedSounds();
    std::unique_ptr<SdlMixerDevice> audio = SdlMixerDevice::open(log);
    if (audio) AudioListener::setDevice(audio.get());

    // Shares take the frame the window has just drawn.
    PictureShare::Config shareConfig;
    shareConfig.folder = options.shareFolder ? std::filesystem::path(*options.shareFolder)
                                             : picturesFolder() / "Tavrik";
    shareConfig.framesFromWindow = true;
    shareConfig.toClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    auto share = std::make_unique<PictureShare>(shareConfig);
    PictureShare* frameShare = share.get();
    rt.share = std::move(share);
    rt.wireServices();

    Engine& engine = rt.engine;
    SteadyFrameClock frameClock;
    ScriptedPointer botPointer;
    AutoplayBot bot(engine, botPointer);
    engine.setFrameClock(&frameClock);
    engine.setInputDevice(options.autoplay ? static_cast<InputDevice*>(&botPointer)
                                           : &window->pointer());
    engine.setRenderer(renderer.get());
    // Presses go to the screens' buttons at the start of the frame, before the ball sees them.
    UiPressRouter pressRouter(engine);
    engine.input().setPressRouter(&pressRouter);
    engine.loadScene(kGameSceneName, gameSceneBuilder(sceneSettings(options)));

    bool firstFrame = true;
    bool shotFailed = false;
    WallClock::time_point started = WallClock::now();
    for (;;) {
        WindowEvents ev = window->pollEvents();
        if (ev.resized) renderer->setFramebufferSize(ev.width, ev.height);
        if (ev.quit) {
            if (options.screenshotPath) {
                renderer->render(engine);
                shotFailed =
                    !savePng(log, *options.screenshotPath, renderer->width(), renderer->height());
            }
            break;
        }
        // A phone game pauses when it goes to the background. Escape, or a gamepad's Back,
        // pauses and resumes a run and elsewhere takes the shown screen's way back, unless the
        // shop took it as its back button; a gamepad's Start pauses and resumes.
        bool shopEscape = shopKeys(ev);
        if (GUIManager* gui = GUIManager::instance.get()) {
            if ((ev.escape && !shopEscape) || ev.nav.back) {
                bool tutorial =
                    gui->tutorialGUI && gui->tutorialGUI->gameObject().activeInHierarchy();
                if (!tutorial && (gui->ClockStoppingScreenShown() || runShown())) {
                    gui->OnEscapeKey();
                } else {
                    navigation.back(engine, renderer->width(), renderer->height());
                }
            }
            if (ev.nav.start) gui->OnEscapeKey();
            if (ev.focusLost) gui->OnFocusLost();
        }
        if (!options.autoplay) navigation.beforeFrame(engine, *window, ev);

        // Out of sight nothing is drawn and nothing runs until the window is back (or it is
        // time to quit); a paused game in the background draws a few frames a second.
        WindowPresence presence{window->visible(), window->focused(), engine.time().timeScale == 0};
        int rate = frameRateFor(presence, engine.time().targetFrameRate);
        if (rate == 0) {
            double left = options.quitAfter > 0 ? options.quitAfter - since(started) : 3600.0;
            if (left > 0) {
                window->waitForEvents(left);
                continue;
            }
        }

        engine.input().setScreenSize(renderer->width(), renderer->height());
        if (options.autoplay) bot.act();
        pressRouter.setScreenSize(renderer->width(), renderer->height());
        engine.runFrame();
        report.observe(engine);
        if (frameShare->wantsFrame())
            frameShare->takeFrame(readBackBuffer(renderer->width(), renderer->height()));

        if (ev.screenshot) {
            std::string why;
            std::filesystem::path saved =
                saveScreenshot(renderer->width(), renderer->height(), &why);
            if (saved.empty()) {
                log.error("screenshot: " + why);
            } else {
                log.debug("screenshot: saved " + saved.string());
            }
        }
        bool stop = (options.quitAfter > 0 && since(started) >= options.quitAfter) ||
                    (options.runs > 0 && report.finishedRuns() >= options.runs) ||
                    (options.gameSeconds > 0 && engine.time().time >= options.gameSeconds);
        if (stop && options.screenshotPath) {
            shotFailed =
                !savePng(log, *options.screenshotPath, renderer->width(), renderer->height());
        }
        window->swap(rate > 0 ? rate : engine.time().targetFrameRate);
        if (firstFrame) {
            firstFrame = false;
            char line[96];
            std::snprintf(line, sizeof line, "window: first frame shown %.3f s after start",
                          since(launched));
            log.debug(line);
        }
        if (stop) break;
    }

    // The scene goes while the GL context and the sound device still exist.
    engine.shutdown();
    engine.setRenderer(nullptr);
    engine.setInputDevice(nullptr);
    engine.input().setPressRouter(nullptr);
    AudioListener::setDevice(nullptr);
    rt.share.reset();
    rt.wireServices();
    return shotFailed ? 1 : 0;
}

}  // namespace tvk
