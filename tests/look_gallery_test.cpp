// Pictures of the game for a person to look at: every colour theme, in the window shapes of a
// desktop and of a phone held either way, on each screen. Set TAVRIK_GALLERY=DIR to have them
// written there (TAVRIK_GALLERY_LANGUAGE=NAME for another interface language,
// TAVRIK_GALLERY_SHAPES=WxH,... for other window shapes, TAVRIK_GALLERY_THEMES=N for the first
// N themes only); without it the suite skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "assets/textures.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/renderers.h"
#include "platform/render/screenshot.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/sdl_window.h"
#include "platform/window/virtual_display.h"
#include "player/player_controller.h"
#include "player/player_death_controller.h"
#include "player/player_empower.h"
#include "scene/game_scene.h"
#include "scene/scene_settings.h"
#include "scene/themes.h"
#include "support/harness.h"
#include "support/scripted_board.h"
#include "tools/autoplay_bot.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"
#include "ui/pause_gui.h"
#include "ui/replay_viewer_gui.h"
#include "ui/tutorial_gui.h"
#include "world/best_marker.h"
#include "world/circles_spawner.h"
#include "world/ghost_ball.h"
#include "world/ring_score.h"
#include "world/world_tile_spawner.h"

// LeakSanitizer calls this by name for its suppressions: leaks with libdbus-1.so in their stack
// are left out, and others are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace fs = std::filesystem;

namespace tvk {
namespace {

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{1280, 720}, {1600, 600}, {720, 1280}, {915, 412}, {412, 915}};

// The shapes named in TAVRIK_GALLERY_SHAPES ("1280x720,915x412"), else the usual five.
std::vector<Shape> shapes() {
    const char* named = std::getenv("TAVRIK_GALLERY_SHAPES");
    std::vector<Shape> out;
    for (const char* p = named; p && *p;) {
        Shape s{};
        int used = 0;
        if (std::sscanf(p, "%dx%d%n", &s.w, &s.h, &used) != 2 || s.w < 64 || s.h < 64 ||
            s.w > 1600 || s.h > 1280)
            break;
        out.push_back(s);
        p += used;
        if (*p == ',') ++p;
    }
    if (out.empty()) out.assign(std::begin(kShapes), std::end(kShapes));
    return out;
}
// "smash": the first slowed frame of a centre smash, its flash and pop-up; "dying": the
// screen dimming on its way to the game-over screen.
const char* const kScreens[] = {"menu",     "run",  "popup", "smash", "dying",  "pause", "tutorial",
                                "gameover", "shop", "best",  "board", "online", "ghost", "viewer"};

// A box filter down by `k`, pasted into `sheet` at (x, y).
void paste(PixelImage& sheet, const PixelImage& shot, int k, int x, int y) {
    // Rows and columns that do not fill a whole k-by-k block are dropped: 720x1280 at k = 3 gives
    // 240x426, leaving out two rows. The sums are ints because a block of 16 bytes can add up to
    // 4,080.
    for (int sy = 0; sy < shot.height / k; ++sy) {
        for (int sx = 0; sx < shot.width / k; ++sx) {
            int sum[4] = {};
            for (int dy = 0; dy < k; ++dy) {
                for (int dx = 0; dx < k; ++dx) {
                    const uint8_t* p = &shot.rgba[(size_t(sy * k + dy) * size_t(shot.width) +
                                                   size_t(sx * k + dx)) *
                                                  4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            }
            int tx = x + sx, ty = y + sy;
            // Clips at the right and bottom edges alone, so x and y must not be negative.
            if (tx >= sheet.width || ty >= sheet.height) continue;
            uint8_t* q = &sheet.rgba[(size_t(ty) * size_t(sheet.width) + size_t(tx)) * 4];
            for (int c = 0; c < 4; ++c)
                q[c] = uint8_t(sum[c] / (k * k));
        }
    }
}

class Gallery {
  public:
    Gallery(fs::path dir, std::string language)
        : dir_(std::move(dir)), language_(std::move(language)) {}

    void shoot() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        std::string error;
        display_ = VirtualDisplay::start(1700, 1400, &error);
        ASSERT_TRUE(display_) << error;
        WindowOptions options;
        options.vsync = false;
        options.width = 1600;
        options.height = 1280;
        window_ = SdlWindow::open(options, &error);
        ASSERT_TRUE(window_) << error;
        GlRendererConfig config;
        config.pictures = [](std::string_view name) { return proceduralPicture(name); };
        config.particlePicture = std::string(kParticleSoft);
        renderer_ = GlRenderer::create(config, &error);
        ASSERT_TRUE(renderer_) << error;
        ui_.setSpriteLibrary([](const Sprite& s) { return proceduralPicture(s.name); });
        renderer_->setUiSource([this](Engine& e, int w, int h, UiDrawList& list) {
            ui_.buildUiDrawList(e, w, h, list);
        });

        ghostTrack_ = recordGhostTrack();
        int themes = int(colorThemes().size());
        if (const char* n = std::getenv("TAVRIK_GALLERY_THEMES"); n && std::atoi(n) > 0)
            themes = std::min(themes, std::atoi(n));
        for (Shape shape : shapes()) {
            const int k = shape.w > shape.h ? 4 : 3;
            PixelImage sheet;
            sheet.width = int(std::size(kScreens)) * (shape.w / k);
            sheet.height = themes * (shape.h / k);
            sheet.rgba.assign(size_t(sheet.width) * size_t(sheet.height) * 4, 255);
            for (int theme = 0; theme < themes; ++theme) {
                for (int s = 0; s < int(std::size(kScreens)); ++s) {
                    PixelImage shot = picture(shape, theme, kScreens[s]);
                    std::string name = std::to_string(shape.w) + "x" + std::to_string(shape.h) +
                                       "-theme" + std::to_string(theme) + "-" + kScreens[s] +
                                       ".png";
                    ASSERT_TRUE(writePng(dir_ / name, shot, &error)) << error;
                    paste(sheet, shot, k, s * (shape.w / k), theme * (shape.h / k));
                }
            }
            std::string name =
                "sheet-" + std::to_string(shape.w) + "x" + std::to_string(shape.h) + ".png";
            ASSERT_TRUE(writePng(dir_ / name, sheet, &error)) << error;
        }
        renderer_.reset();
    }

  private:
    // The bot's run as the pictures play it, the first steps left out: a ghost of it flies
    // ahead of the ball.
    static std::shared_ptr<const GhostTrack> recordGhostTrack() {
        testing::Harness h(7);
        h.load(kGameSceneName, buildGameScene);
        h.step(30);
        GhostBall::instance->recordTrack = true;
        AutoplayBot bot(h.engine(), h.pointer());
        for (int i = 0; i < 60 * 5; ++i) {
            bot.act();
            h.step();
        }
        auto track = std::make_shared<GhostTrack>(GhostBall::instance->recorded);
        track->poses.erase(track->poses.begin(),
                           track->poses.begin() + std::min<size_t>(25, track->poses.size()));
        h.engine().shutdown();
        return track;
    }

    // The scene with theme `theme` first, played on to `screen`.
    PixelImage picture(Shape shape, int theme, const std::string& screen) {
        testing::Harness h(7);
        if (!language_.empty()) h.rt.engine.services().deviceLanguage = language_;
        std::optional<testing::ScriptedBoard> online;
        if (screen == "online") online.emplace(h);
        // The scene as the window builds it, with the feel of a smash and a death.
        SceneSettings settings;
        settings.feel = true;
        h.load(kGameSceneName, gameSceneBuilder(settings));
        WorldTileSpawner* spawner = WorldTileSpawner::instance.get();
        std::rotate(spawner->templates.begin(), spawner->templates.begin() + theme,
                    spawner->templates.end());
        Rgba sky = spawner->templates.front().colAmbient;
        Camera::main->backgroundColor = sky;
        RenderSettings::current->fogColor = sky;
        // Every button shown: the day's corridor, a best run and this run to watch.
        GUIManager& gui = *GUIManager::instance;
        gui.mainMenuGUI->startDailyRun = [] {};
        gui.mainMenuGUI->watchBestRun = [] {};
        gui.mainMenuGUI->hasBestRun = [] { return true; };
        gui.gameOverGUI->watchThisRun = [] {};
        gui.gameOverGUI->canWatchThisRun = [] { return true; };
        h.step(30);
        // The ghost: this same run, a little ahead.
        if (screen == "ghost") GhostBall::instance->track = ghostTrack_;

        AutoplayBot bot(h.engine(), h.pointer());
        auto gm = [] { return TavrikGameManager::instance.get(); };
        if (screen != "menu" && screen != "shop" && screen != "board" && screen != "online") {
            // Until the ball is well on its way; for the last screen it is then let fall.
            for (int i = 0; i < 60 * 4; ++i) {
                bot.act();
                h.step();
            }
            if (screen == "gameover") {
                h.pointer().release();
                h.stepUntil([&] {
                    return gm() && gm()->gameState == TavrikGameManager::GameState::gameover;
                });
                h.step(40);
            }
        }
        if (screen == "viewer") {
            GUIManager::instance->replayViewerGUI->Activate();
            h.step(2);
        }
        if (screen == "best") {
            // The best to beat a little ahead of the ball.
            float x = PlayerController::instance->gameObject().position().x;
            BestMarker::instance->bestToBeat = int(x / 6) + 2;
            h.step();
        }
        if (screen == "board") {
            std::vector<BoardEntry> runs;
            for (int i = 0; i < 7; ++i)
                runs.push_back(
                    {"2027-01-0" + std::to_string(i + 1), 2134 - 97 * i, 2140 - 97 * i, ""});
            GUIManager::instance->boardGUI->entries = [runs](BoardGUI::Tab) { return runs; };
            GUIManager::instance->ShowBoardGUI();
            h.step(2);
        }
        if (screen == "online") {
            // The top ten, and the player far down the board among others.
            const char* names[] = {"SwiftOtter42", "Мария", "小林", "nightowl_7", "Ana Lúcia",
                                   "Tanaka-san",   "Jörg",  "Zed",  "ring queen", "Ömer"};
            nlohmann::json top = nlohmann::json::array(), around = nlohmann::json::array();
            for (int k = 0; k < 10; ++k)
                top.push_back(testing::ScriptedBoard::entry(k + 1, "p" + std::to_string(k),
                                                            names[k], 48210 - 3100 * k));
            for (int k = 0; k < 5; ++k)
                around.push_back(
                    testing::ScriptedBoard::entry(1230 + k, k == 2 ? "me" : "q" + std::to_string(k),
                                                  k == 2 ? "Tester" : names[9 - k], 2140 - 3 * k));
            GUIManager::instance->boardGUI->Activate(BoardGUI::Tab::onlineAllTime);
            h.step();
            online->http->answer(200, {{"entries", top}, {"total", 48211}});
            online->http->answer(200, {{"entries", around}, {"total", 48211}});
            h.step(3);
        }
        if (screen == "popup") {
            IncreaseText::instance->ActivateEffect(3);
            h.step(12);
        }
        if (screen == "smash" || screen == "dying") {
            GameObject& ball = PlayerController::instance->gameObject();
            if (screen == "dying") {
                ball.getComponent<PlayerDeathController>()->Die();
                h.step(24);
            } else {
                // A chain's third smash, of the next ring moved onto the ball.
                PlayerEmpower::instance->IncreaseEmpower();
                CirclesSpawner::instance->SpawnCircle(ball.position());
                RingScore* ring = nullptr;
                for (GameObject* o : h.engine().objects()) {
                    if (!o || !o->alive() || o->isTemplate()) continue;
                    if (auto* r = o->getComponent<RingScore>(); r && !r->destroyed) ring = r;
                }
                if (ring) {
                    ring->gameObject().setPosition(ball.position());
                    ring->onTriggerEnter(*ball.getComponent<Collider>());
                }
            }
        }
        if (screen == "pause") GUIManager::instance->pauseGUI->Activate();
        if (screen == "tutorial") GUIManager::instance->tutorialGUI->Activate();
        if (screen == "shop") {
            GUIManager::instance->mainMenuGUI->gameObject().setActive(false);
            GUIManager::instance->ShowShopGUI();
            h.step(40);
        }

        renderer_->setFramebufferSize(shape.w, shape.h);
        h.engine().setRenderer(renderer_.get());
        h.step();
        PixelImage shot = readBackBuffer(shape.w, shape.h);
        window_->swap(0);
        h.engine().setRenderer(nullptr);
        h.engine().shutdown();
        return shot;
    }

    fs::path dir_;
    std::string language_;
    std::shared_ptr<const GhostTrack> ghostTrack_;
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    UiRenderer ui_;
};

TEST(LookGallery, EveryThemeShapeAndScreen) {
    const char* dir = std::getenv("TAVRIK_GALLERY");
    if (!dir || !*dir) GTEST_SKIP() << "set TAVRIK_GALLERY=DIR to make the pictures";
    fs::create_directories(dir);
    const char* language = std::getenv("TAVRIK_GALLERY_LANGUAGE");
    // The window stays open to the end of the process, as the window tests keep theirs.
    static Gallery* gallery = new Gallery(dir, language ? language : "");
    gallery->shoot();
}

}  // namespace
}  // namespace tvk
