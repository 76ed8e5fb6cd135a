// The window, its pointer and the GL device. The drawing tests need a display: they start
// a private Xvfb when DISPLAY is unset, draw with Mesa's software renderer, and skip when
// no server can start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "assets/textures.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/screenshot.h"
#include "platform/window/sdl_window.h"
#include "platform/window/virtual_display.h"
#include "scene/game_scene.h"
#include "shop/shop_camera.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "support/harness.h"
#include "ui/gui_manager.h"

// SDL's D-Bus link keeps what it allocates until exit. Everything else, the GL driver and
// our own code included, stays under the leak check.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// The leak checker's own record of each thread's dynamic TLS guesses a block's bounds from
// the 16 bytes before it when the block starts 16 bytes past a page, a layout our C library
// no longer uses: a GL driver block that malloc happens to put there reads the allocator's
// header as its bounds, and the scan faults ("Tracer caught signal 11"). Those blocks are
// heap memory reached from the thread's static TLS, which the check still scans: without the
// record it still sees what the driver keeps there, and still finds what nothing keeps.
extern "C" const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace fs = std::filesystem;

namespace tvk {
namespace {

// --- camera projection (pure math) -----------------------------------------------------

TEST(CameraProjection, MapsViewAxesToTheWindowAndBack) {
    // 60 degrees vertically: at distance 10 the half height is 10 tan 30.
    const float half = 10 * std::tan(3.14159265f / 6);
    CameraView v = makeCameraView({0, 0, -10}, {}, 60, 0.3f, 1000, 1280, 720);
    struct Case {
        Vec3 world;
        float x, y, depth;
    };
    const Case cases[] = {
        {{0, 0, 0}, 640, 360, 10},
        {{0, half, 0}, 640, 0, 10},                      // top edge: origin is top left
        {{0, -half, 0}, 640, 720, 10},                   // bottom edge
        {{half * 1280.f / 720.f, 0, 0}, 1280, 360, 10},  // right edge
        {{-half * 1280.f / 720.f, half, 0}, 0, 0, 10},   // top left corner
        {{0, half, 10}, 640, 180, 20},                   // farther away: nearer the middle
    };
    for (const Case& c : cases) {
        Vec3 s = v.worldToScreen(c.world);
        EXPECT_NEAR(s.x, c.x, 0.01f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.y, 0.01f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.depth, 1e-4f);
        Vec3 back = v.screenToWorld(s);
        EXPECT_NEAR(back.x, c.world.x, 1e-3f);
        EXPECT_NEAR(back.y, c.world.y, 1e-3f);
        EXPECT_NEAR(back.z, c.world.z, 1e-3f);
    }
}

TEST(CameraProjection, GlMatrixAgreesWithTheMathForATurnedCamera) {
    // Turned to look along +x, tipped down a little: what GL draws must land where the
    // math says, or pointer picking and pixels part ways.
    Quat turn = Quat::fromEuler({10, 90, 0});
    CameraView v = makeCameraView({2, 3, -4}, turn, 45, 0.3f, 500, 720, 1280);
    EXPECT_NEAR(v.forward.x, std::cos(10 * 3.14159265f / 180), 1e-4f);
    EXPECT_LT(v.forward.y, 0);  // tipped down
    const Vec3 points[] = {{12, 3, -4}, {20, 0, 1}, {9, 5, -7}};
    for (Vec3 p : points) {
        Vec3 s = v.worldToScreen(p);
        auto clip = v.viewProjection.apply(p);
        float px = (clip[0] / clip[3] + 1) / 2 * 720;
        float py = (1 - clip[1] / clip[3]) / 2 * 1280;
        EXPECT_NEAR(px, s.x, 0.05f);
        EXPECT_NEAR(py, s.y, 0.05f);
        EXPECT_GT(clip[2] / clip[3], -1);  // inside the depth range
        EXPECT_LT(clip[2] / clip[3], 1);
    }
    // Straight ahead is the middle of the window.
    Vec3 mid = v.worldToScreen(v.eye + v.forward * 7);
    EXPECT_NEAR(mid.x, 360, 0.01f);
    EXPECT_NEAR(mid.y, 640, 0.01f);
}

// --- the pointer ----------------------------------------------------------------------------

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event space(Uint32 type, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = SDLK_SPACE;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(SdlPointer, APressAndReleaseInsideOneFrameStillCounts) {
    SdlPointer p;
    p.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 20), 2, 2, 2560, 1440);
    p.handle(mouse(SDL_MOUSEBUTTONUP, 10, 20), 2, 2, 2560, 1440);
    PointerReport r = p.samplePointer();
    EXPECT_FALSE(r.held);
    EXPECT_TRUE(r.pressedSinceLastSample);
    // High-DPI: window units become pixels.
    EXPECT_FLOAT_EQ(r.x, 20);
    EXPECT_FLOAT_EQ(r.y, 40);
    EXPECT_FALSE(p.samplePointer().pressedSinceLastSample);
}

TEST(SdlPointer, FirstFingerIsThePointerAndMadeUpClicksAreIgnored) {
    SdlPointer p;
    p.handle(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), 1, 1, 800, 600);
    // The click SDL makes up from the touch must not add a second press or move it.
    EXPECT_FALSE(p.handle(mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID), 1, 1, 800, 600));
    EXPECT_FALSE(p.handle(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), 1, 1, 800, 600));
    PointerReport r = p.samplePointer();
    EXPECT_TRUE(r.held);
    EXPECT_TRUE(r.pressedSinceLastSample);
    EXPECT_FLOAT_EQ(r.x, 200);
    EXPECT_FLOAT_EQ(r.y, 300);
    // The second finger lifting leaves the first down; the first lifting lets go.
    p.handle(finger(SDL_FINGERUP, 8, 0.9f, 0.9f), 1, 1, 800, 600);
    EXPECT_TRUE(p.samplePointer().held);
    p.handle(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), 1, 1, 800, 600);
    p.handle(finger(SDL_FINGERUP, 7, 0.5f, 0.5f), 1, 1, 800, 600);
    r = p.samplePointer();
    EXPECT_FALSE(r.held);
    EXPECT_FALSE(r.pressedSinceLastSample);
    EXPECT_FLOAT_EQ(r.x, 400);
}

// The window marks the events that were queued before the last frame was on the screen.
TEST(SdlPointer, APressFromBeforeTheLastFrameShowedSaysSo) {
    SdlPointer p;
    p.setBeforeShown(true);
    p.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 20), 1, 1, 800, 600);
    p.handle(mouse(SDL_MOUSEBUTTONUP, 10, 20), 1, 1, 800, 600);
    p.setBeforeShown(false);
    EXPECT_TRUE(p.samplePointer().pressedBeforeLastFrameShown);
    // A later press in the same poll is the one reported.
    p.setBeforeShown(true);
    p.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), 1, 1, 800, 600);
    p.handle(finger(SDL_FINGERUP, 3, 0.5f, 0.5f), 1, 1, 800, 600);
    p.setBeforeShown(false);
    p.handle(finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), 1, 1, 800, 600);
    PointerReport r = p.samplePointer();
    EXPECT_TRUE(r.pressedSinceLastSample);
    EXPECT_FALSE(r.pressedBeforeLastFrameShown);
}

TEST(SdlPointer, SpaceHoldsWhereThePointerIsUntilFocusGoes) {
    SdlPointer p;
    p.handle(mouse(SDL_MOUSEMOTION, 30, 40), 1, 1, 800, 600);
    p.handle(space(SDL_KEYDOWN), 1, 1, 800, 600);
    PointerReport r = p.samplePointer();
    EXPECT_TRUE(r.held);
    EXPECT_TRUE(r.pressedSinceLastSample);
    EXPECT_FLOAT_EQ(r.x, 30);
    // Key repeat is not a new press; the mouse going down under a held Space is not either.
    p.handle(space(SDL_KEYDOWN, true), 1, 1, 800, 600);
    p.handle(mouse(SDL_MOUSEBUTTONDOWN, 30, 40), 1, 1, 800, 600);
    EXPECT_FALSE(p.samplePointer().pressedSinceLastSample);
    // A release that happens in another window never arrives.
    p.releaseAll();
    EXPECT_FALSE(p.samplePointer().held);
}

// --- pictures folder and screenshot names -------------------------------------------------

TEST(Screenshots, PicturesFolderFollowsTheUserDirectories) {
    const fs::path home = "/home/ada";
    struct Case {
        const char* variable;
        const char* userDirs;
        fs::path expected;
    };
    const Case cases[] = {
        {"/srv/shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/shots"},
        {nullptr, "# comment\nXDG_MUSIC_DIR=\"$HOME/M\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home / "Bilder"},
        {nullptr, "XDG_PICTURES_DIR=\"/data/pics\"\n", "/data/pics"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME\"\n", home},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", home / "My \"Pics\""},
        // Relative or malformed values are not ours to guess at.
        {"relative", "XDG_PICTURES_DIR=\"Pics\"\n", home / "Pictures"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/unterminated\n", home / "Pictures"},
        {nullptr, "", home / "Pictures"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picturesFolderFrom(c.variable, c.userDirs, home), c.expected) << c.userDirs;
}

TEST(Screenshots, NamesCarryTheTimeAndNeverOverwrite) {
    fs::path dir = fs::temp_directory_path() / ("tavrik-shots-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 3;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);
    fs::path first = screenshotPath(dir, "game", when);
    EXPECT_EQ(first.filename(), "game-20240503-140509.png");
    std::ofstream(first).put('x');
    EXPECT_EQ(screenshotPath(dir, "game", when).filename(), "game-20240503-140509-2.png");
    fs::remove_all(dir);
}

TEST(Screenshots, OnlyWholePicturesAppear) {
    fs::path dir = fs::temp_directory_path() / ("tavrik-png-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    PixelImage img;
    img.width = 2;
    img.height = 1;
    img.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    std::string error;
    ASSERT_TRUE(writePng(dir / "a.png", img, &error)) << error;
    // Nothing but the finished file is left, and it holds the pixels, left to right.
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<fs::path>{"a.png"});
    int w = 0, hgt = 0, n = 0;
    stbi_uc* data = stbi_load((dir / "a.png").c_str(), &w, &hgt, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 8), img.rgba);
    stbi_image_free(data);

    EXPECT_FALSE(writePng(dir / "missing" / "b.png", img, &error));
    EXPECT_NE(error.find("b.png"), std::string::npos) << error;
    img.rgba.resize(4);  // too short for its size
    EXPECT_FALSE(writePng(dir / "c.png", img, &error));
    EXPECT_FALSE(fs::exists(dir / "c.png"));
    fs::remove_all(dir);
}

TEST(Screenshots, OnlyARegularFileOrNothingIsReplaced) {
    fs::path dir = fs::temp_directory_path() / ("tavrik-kinds-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    PixelImage img;
    img.width = 1;
    img.height = 1;
    img.rgba = {1, 2, 3, 255};
    std::string error;
    std::ofstream(dir / "target").put('t');
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_directory(dir / "folder");
    // A device node needs the right to make one; where that is missing the others still run.
    bool device = mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    std::vector<std::string> kinds = {"fifo", "link", "folder"};
    if (device) kinds.push_back("device");
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        fs::file_type before = fs::symlink_status(dir / kind).type();
        EXPECT_FALSE(checkPngTarget(dir / kind).empty());
        EXPECT_FALSE(writePng(dir / kind, img, &error));
        EXPECT_NE(error.find(kind), std::string::npos) << error;
        EXPECT_EQ(fs::symlink_status(dir / kind).type(), before);
    }
    EXPECT_EQ(std::ifstream(dir / "target").get(), 't') << "the link's target is untouched";
    EXPECT_TRUE(checkPngTarget(dir / "target").empty());
    EXPECT_TRUE(checkPngTarget(dir / "new.png").empty());
    EXPECT_FALSE(checkPngTarget(dir / "missing" / "new.png").empty());
    EXPECT_TRUE(writePng(dir / "target", img, &error)) << error;
    EXPECT_EQ(fs::symlink_status(dir / "target").type(), fs::file_type::regular);
    // Neither the checks nor the writes leave anything behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, kinds.size() + 1);
    fs::remove_all(dir);
}

// --- the scene as the device gathers it (no GL) ------------------------------------------

std::shared_ptr<Sprite> sprite(std::string_view name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::string(name);
    return s;
}

TEST(SceneFrame, BoxesShareOneGroupAndBlendedPartsComeLastBackToFront) {
    Engine engine;
    engine.loadScene("t", [](Engine& e) {
        for (int i = 0; i < 160; ++i) {
            auto* r = e.createObject("pillar")->addComponent<Renderer>();
            r->material().color = i % 2 ? Rgba{1, 0, 0, 1} : Rgba{0, 1, 0, 1};
        }
        e.createObject("hidden")->addComponent<Renderer>()->gameObject().setActive(false);
        e.createObject("off")->addComponent<Renderer>()->setEnabled(false);
        e.createTemplate("template")->addComponent<Renderer>();
        for (float z : {5.f, 20.f, 10.f}) {
            GameObject* o = e.createObject("ring");
            o->setPosition({0, 0, z});
            o->addComponent<SpriteRenderer>()->sprite = sprite(kRingInner);
        }
        e.createObject("no sprite")->addComponent<SpriteRenderer>();
    });
    CameraView view = makeCameraView({0, 0, -10}, {}, 60, 0.3f, 1000, 1280, 720);
    SceneFrame f;
    collectScene(engine, view, f);
    ASSERT_EQ(f.meshGroups.size(), 2u);
    EXPECT_FALSE(f.meshGroups[0].blended);
    EXPECT_EQ(f.meshGroups[0].count, 160u);
    const MeshGroup& rings = f.meshGroups[1];
    EXPECT_TRUE(rings.blended);
    EXPECT_EQ(rings.picture, kRingInner);
    ASSERT_EQ(rings.count, 3u);
    EXPECT_EQ(f.meshes[rings.first].position[2], 20);
    EXPECT_EQ(f.meshes[rings.first + 1].position[2], 10);
    EXPECT_EQ(f.meshes[rings.first + 2].position[2], 5);
}

TEST(SceneFrame, ShapesWhollyOutOfViewAreLeftOut) {
    Engine engine;
    engine.loadScene("t", [](Engine& e) {
        struct Case {
            const char* name;
            Vec3 at, scale;
        } cases[] = {
            {"in view", {0, 0, 10}, {1, 1, 1}},
            {"far to the side", {200, 0, 10}, {1, 1, 1}},
            {"behind the eye", {0, 0, -30}, {1, 1, 1}},
            {"centre outside, reaching in", {0, 60, 10}, {1, 110, 1}},
        };
        for (const Case& c : cases) {
            GameObject* o = e.createObject(c.name);
            o->setPosition(c.at);
            o->setLocalScale(c.scale);
            o->addComponent<Renderer>();
        }
        // Out of view too, but its picture is made ready before it comes into view.
        GameObject* ring = e.createObject("ring far to the side");
        ring->setPosition({200, 0, 10});
        ring->addComponent<SpriteRenderer>()->sprite = sprite(kRingInner);
    });
    CameraView view = makeCameraView({0, 0, -10}, {}, 60, 0.3f, 1000, 1280, 720);
    SceneFrame f;
    collectScene(engine, view, f);
    ASSERT_EQ(f.meshGroups.size(), 1u);
    ASSERT_EQ(f.meshes.size(), 2u);
    EXPECT_EQ(f.meshes[0].position[1], 0);  // nearest first
    EXPECT_EQ(f.meshes[1].position[1], 60);
    ASSERT_EQ(f.pictures.size(), 1u);
    EXPECT_EQ(f.pictures[0], kRingInner);
}

// A window whose view sits off the camera's axis (a tall window keeps the ball's side in
// view): what the shift brings into view is drawn, what it moves well out of view is not.
TEST(SceneFrame, AnOffAxisViewKeepsWhatItShows) {
    Engine engine;
    const Vec3 places[] = {{-40, 0, 10}, {-30, 0, 10}, {-8, 0, 10},  {0, 0, 10}, {3, 0, 10},
                           {15, 0, 10},  {30, 0, 10},  {0, -16, 10}, {0, 15, 10}};
    engine.loadScene("t", [&](Engine& e) {
        for (Vec3 at : places) {
            GameObject* o = e.createObject("shape");
            o->setPosition(at);
            o->addComponent<Renderer>();
        }
    });
    for (Vec2 shift : {Vec2{-0.8f, 0}, Vec2{0.8f, 0}, Vec2{0, -0.8f}, Vec2{0, 0.8f}}) {
        CameraView view = makeCameraView({0, 0, -10}, {}, 60, 0.3f, 1000, 1280, 720, shift);
        SceneFrame f;
        collectScene(engine, view, f);
        for (Vec3 at : places) {
            bool drawn = false;
            for (const MeshInstance& m : f.meshes)
                drawn = drawn || (m.position[0] == at.x && m.position[1] == at.y);
            // The unit cube's face toward the camera, in window pixels.
            Vec3 low = view.worldToScreen(at - Vec3{0.5f, 0.5f, 0.5f});
            Vec3 high = view.worldToScreen(at + Vec3{0.5f, 0.5f, -0.5f});
            float w = float(view.width), h = float(view.height);
            bool shown = high.x >= 0 && low.x <= w && low.y >= 0 && high.y <= h;
            bool farOut =
                high.x < -0.2f * w || low.x > 1.2f * w || low.y < -0.2f * h || high.y > 1.2f * h;
            std::string what = std::to_string(at.x) + ", " + std::to_string(at.y) + " with shift " +
                               std::to_string(shift.x) + ", " + std::to_string(shift.y);
            if (shown) {
                EXPECT_TRUE(drawn) << what;
            }
            if (farOut) {
                EXPECT_FALSE(drawn) << what;
            }
        }
    }
}

TEST(Multisampling, OnlyARendererThatDrawsOnTheCpuGoesWithout) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Apple Software Renderer", true},
        {"GDI Generic", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(softwareRenderer(c.renderer), c.software) << c.renderer;
}

// --- drawing through a window --------------------------------------------------------------

// Rows from the top: two red, two blue.
std::shared_ptr<const PixelImage> testPictures(std::string_view name) {
    if (name != "red_over_blue") return proceduralPicture(name);
    auto img = std::make_shared<PixelImage>();
    img->width = 1;
    img->height = 4;
    img->rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    return img;
}

// One display and one window for the whole test process. Closing the window would unload
// the GL driver, after which the leak check could no longer tell its leftovers from ours.
struct Screen {
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<SdlWindow> window;
    std::string problem;
};

Screen& screen() {
    static Screen* s = [] {
        auto* made = new Screen;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        std::string error;
        made->display = VirtualDisplay::start(1280, 1024, &error);
        if (!made->display) {
            made->problem = "no display and Xvfb cannot start: " + error;
            return made;
        }
        WindowOptions options;
        options.vsync = false;
        made->window = SdlWindow::open(options, &error);
        if (!made->window)
            made->problem = "no GL window on " + made->display->name() + ": " + error;
        return made;
    }();
    return *s;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!screen().window) GTEST_SKIP() << screen().problem;
        window = screen().window.get();
        std::string error;
        renderer = GlRenderer::create({testPictures, std::string(kParticleSoft)}, &error);
        ASSERT_TRUE(renderer) << error;
        renderer->setFramebufferSize(window->pixelWidth(), window->pixelHeight());
        h.engine().setRenderer(renderer.get());
    }
    void TearDown() override {
        h.engine().setRenderer(nullptr);
        h.engine().shutdown();
        if (!renderer) return;  // no window
        renderer.reset();
        // The driver frees what a deleted program compiled once the frames that used it are
        // drawn; still drawing on the driver's threads as the process ends, it reads as leaked.
        glFinish();
    }

    // Draws one frame and reads it back through a PNG file, as a screenshot would.
    PixelImage frame() {
        h.step();
        EXPECT_EQ(renderer->lastError(), GLenum(GL_NO_ERROR));
        PixelImage shot = readBackBuffer(renderer->width(), renderer->height());
        window->swap(0);
        fs::path file =
            fs::temp_directory_path() / ("tavrik-window-test-" + std::to_string(getpid()) + ".png");
        std::string error;
        EXPECT_TRUE(writePng(file, shot, &error)) << error;
        int w = 0, hgt = 0, n = 0;
        stbi_uc* data = stbi_load(file.c_str(), &w, &hgt, &n, 4);
        fs::remove(file);
        PixelImage back;
        if (!data) {
            ADD_FAILURE() << "the screenshot does not read back as PNG";
            return back;
        }
        back.width = w;
        back.height = hgt;
        back.rgba.assign(data, data + size_t(w) * size_t(hgt) * 4);
        stbi_image_free(data);
        return back;
    }

    static Rgba at(const PixelImage& img, float x, float y) {
        int ix = std::clamp(int(x), 0, img.width - 1), iy = std::clamp(int(y), 0, img.height - 1);
        const uint8_t* p = &img.rgba[(size_t(iy) * size_t(img.width) + size_t(ix)) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
    // Where a world point shows, by the camera of the last frame.
    Vec3 pixelOf(Vec3 world) const { return renderer->lastView().worldToScreen(world); }

    static void expectColour(Rgba got, Rgba want, const char* what) {
        const float tol = 3 / 255.f;
        EXPECT_NEAR(got.r, want.r, tol) << what;
        EXPECT_NEAR(got.g, want.g, tol) << what;
        EXPECT_NEAR(got.b, want.b, tol) << what;
    }

    testing::Harness h;
    SdlWindow* window = nullptr;
    std::unique_ptr<GlRenderer> renderer;
};

GameObject* box(Engine& e, Vec3 at, float size, Rgba colour, bool lit) {
    GameObject* o = e.createObject("box");
    o->setPosition(at);
    o->setLocalScale({size, size, size});
    Material& m = o->addComponent<Renderer>()->material();
    m.color = colour;
    m.lit = lit;
    return o;
}

const Rgba kBackground{0.1f, 0.2f, 0.3f, 1};
const Rgba kFog{0.8f, 0.1f, 0.6f, 1};
const Rgba kRed{1, 0, 0, 1};
const Rgba kGreen{0, 0.8f, 0, 1};
const Rgba kYellow{1, 1, 0, 1};

void buildTinyScene(Engine& e) {
    GameObject* cam = e.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->setPosition({0, 0, -10});
    cam->addComponent<Camera>()->backgroundColor = kBackground;
    auto* env = e.createObject("Environment")->addComponent<RenderSettings>();
    env->fogColor = kFog;
    env->fogStart = 20;
    env->fogEnd = 30;
    box(e, {-3, 0, 0}, 2, kRed, false);
    box(e, {3, 0, 0}, 2, kGreen, true)->setEulerAngles({0, 30, 0});
    box(e, {0, 6, 40}, 8, {0, 0, 1, 1}, false);  // beyond the fog's end
    GameObject* ring = e.createObject("ring");
    ring->setPosition({0, -3, 0});
    ring->addComponent<SpriteRenderer>()->sprite = sprite(kRingOuterDefault);
    GameObject* fire = e.createObject("fire");
    fire->setPosition({0, 2, 0});
    auto* emitter = fire->addComponent<ParticleEmitter>();
    emitter->emission.burst = 30;
    emitter->main.startSize = 0.5f;
    auto* rope = e.createObject("rope")->addComponent<LineRenderer>();
    rope->positions = {Vec3{-1, -1, -1}, Vec3{-0.5f, 1.5f, -1}};
}

void rect(UiDrawList& list, float x0, float y0, float x1, float y1, Rgba c,
          std::shared_ptr<const PixelImage> image = nullptr) {
    UiBatch b;
    b.image = std::move(image);
    UiVertex tl{x0, y0, 0, 0, c}, tr{x1, y0, 1, 0, c}, bl{x0, y1, 0, 1, c}, br{x1, y1, 1, 1, c};
    b.vertices = {tl, tr, br, tl, br, bl};
    list.batches.push_back(std::move(b));
}

TEST_F(WindowTest, DrawsTheWorldThenTheUiOverIt) {
    auto cyan = std::make_shared<PixelImage>();
    cyan->width = cyan->height = 2;
    cyan->rgba = {0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255};
    // Pixels that do not cover the size must never be read past.
    auto broken = std::make_shared<PixelImage>();
    broken->width = broken->height = 64;
    broken->rgba.assign(16, 0);
    renderer->setUiSource([&](Engine&, int w, int hgt, UiDrawList& list) {
        list.clear();
        EXPECT_EQ(w, window->pixelWidth());
        EXPECT_EQ(hgt, window->pixelHeight());
        rect(list, 20, 20, 120, 80, kYellow);
        rect(list, 140, 20, 240, 80, {1, 1, 1, 1}, cyan);
        rect(list, 260, 20, 360, 80, {1, 1, 1, 0.5f});       // half see-through, over the sky
        rect(list, 380, 20, 480, 80, {1, 0, 1, 1}, broken);  // shows its colour alone
    });
    h.load("tiny", buildTinyScene);
    // Straight into the window, and through a multisampled frame resolved into it.
    for (int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        renderer->setSamples(samples);
        ASSERT_EQ(renderer->samples(), samples);
        PixelImage img = frame();
        ASSERT_EQ(img.width, window->pixelWidth());
        ASSERT_EQ(img.height, window->pixelHeight());

        expectColour(at(img, float(img.width - 5), float(img.height - 5)), kBackground,
                     "background");
        Vec3 red = pixelOf({-3, 0, 0});
        expectColour(at(img, red.x, red.y), kRed, "unlit box");
        // Lit, it must be darker than its colour and brighter than the ambient share: a face
        // culled the wrong way round would show the inside, lit by ambient alone.
        Vec3 green = pixelOf({3, 0, 0});
        Rgba g = at(img, green.x, green.y);
        EXPECT_LT(g.g, kGreen.g - 0.05f);
        EXPECT_GT(g.g, 0.4f * kGreen.g + 0.05f);
        EXPECT_LT(g.r + g.b, 0.02f);
        Vec3 far = pixelOf({0, 6, 36});
        expectColour(at(img, far.x, far.y), kFog, "box past the fog's end");

        expectColour(at(img, 70, 50), kYellow, "UI rectangle");
        expectColour(at(img, 190, 50), {0, 1, 1, 1}, "UI image");
        Rgba mixed = lerp(kBackground, Rgba{1, 1, 1, 1}, 0.5f);
        expectColour(at(img, 310, 50), mixed, "UI blending");
        expectColour(at(img, 430, 50), {1, 0, 1, 1}, "UI image too short for its size");

        // Three boxes in one call, then the rope, the sprite and the emitter; a call per batch.
        EXPECT_EQ(renderer->worldDrawCalls(), 4);
        EXPECT_EQ(renderer->uiDrawCalls(), 4);
    }
}

TEST_F(WindowTest, HundredsOfPillarsStayInAHandfulOfCalls) {
    h.load("strip", [](Engine& e) {
        buildTinyScene(e);
        for (int i = 0; i < 160; ++i) {
            float x = float(i) * 1.5f - 60;
            box(e, {x, -6, 5}, 1, Rgba{float(i % 7) / 7, 0.5f, 0.5f, 1}, true);
            box(e, {x, 6, 5}, 1, Rgba{0.5f, float(i % 5) / 5, 0.5f, 1}, true);
        }
        for (int i = 0; i < 3; ++i) {
            GameObject* o = e.createObject("emitter");
            o->setPosition({float(i), 0, 0});
            o->addComponent<ParticleEmitter>()->emission.burst = 50;
        }
    });
    h.step(3);
    EXPECT_EQ(renderer->lastError(), GLenum(GL_NO_ERROR));
    // Boxes, rope, sprite and four emitters.
    EXPECT_EQ(renderer->worldDrawCalls(), 7);
    EXPECT_LT(renderer->worldDrawCalls(), 30);
}

TEST_F(WindowTest, CamerasDrawInDepthOrderEachIntoItsViewport) {
    const Rgba kSecond{0.9f, 0.6f, 0.1f, 1};
    h.load("two cameras", [&](Engine& e) {
        buildTinyScene(e);
        e.find("Main Camera")->getComponent<Camera>()->cullingMask = ~(1u << 3);
        // Only the second camera sees layer 3; it draws later, into the right half.
        box(e, {-3, 3, 0}, 1.5f, kYellow, false)->setLayer(3);
        GameObject* o = e.createObject("Second Camera");
        o->setPosition({-3, 3, -6});
        auto* second = o->addComponent<Camera>();
        second->depth = 1;
        second->viewport = {0.5f, 0, 0.5f, 1};
        second->cullingMask = 1u << 3;
        second->backgroundColor = kSecond;
    });
    PixelImage img = frame();
    expectColour(at(img, 5, 5), kBackground, "the main camera's half");
    Vec3 hidden = pixelOf({-3, 3, 0});
    expectColour(at(img, hidden.x, hidden.y), kBackground, "layer 3 is not the main camera's");
    expectColour(at(img, float(img.width - 5), 5), kSecond, "the second camera's own clear");
    expectColour(at(img, float(img.width) * 0.75f, float(img.height) * 0.5f), kYellow,
                 "layer 3 at the middle of the second camera's viewport");

    // A camera that fills the window with its colour hides those below: they are not drawn.
    Camera* second = h.find("Second Camera")->getComponent<Camera>();
    second->viewport = {0, 0, 1, 1};
    img = frame();
    expectColour(at(img, 5, 5), kSecond, "covered");
    EXPECT_EQ(renderer->worldDrawCalls(), 1);
    second->setEnabled(false);
    img = frame();
    expectColour(at(img, 5, 5), kBackground, "the main camera alone again");
}

TEST_F(WindowTest, TheOpenShopCostsAtMostACallPerVisibleDesign) {
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    GUIManager::instance->ShowShopGUI();
    h.step(60);
    EXPECT_EQ(renderer->lastError(), GLenum(GL_NO_ERROR));
    Camera* camera = ShopCamera::instance->currentCamera.get();
    CameraView view = camera->view(renderer->width(), renderer->height());
    int visible = 0;
    for (const Ref<ShopItem>& item : ShopHandler::instance->shopItems) {
        Vec3 p = view.worldToScreen(item->gameObject().position());
        visible += p.x > -60 && p.x < float(renderer->width()) + 60;
    }
    EXPECT_GE(visible, 3) << "the centre design and a neighbour on each side";
    EXPECT_LT(visible, int(ShopHandler::instance->shopItems.size()));
    EXPECT_LE(renderer->worldDrawCalls(), visible);
}

TEST_F(WindowTest, FollowsTheFramebufferShape) {
    // A portrait drawable: the box straight ahead is in the middle of it, and no wider
    // than it is tall, as the projection follows the aspect.
    h.load("tiny", buildTinyScene);
    renderer->setFramebufferSize(360, 640);
    PixelImage img = frame();
    ASSERT_EQ(img.width, 360);
    Vec3 red = pixelOf({-3, 0, 0});
    EXPECT_GT(red.x, 0);
    expectColour(at(img, red.x, red.y), kRed, "box in portrait");
    Vec3 left = pixelOf({-4, 0, -1}), right = pixelOf({-2, 0, -1});
    Vec3 top = pixelOf({-3, 1, -1}), bottom = pixelOf({-3, -1, -1});
    EXPECT_NEAR(right.x - left.x, bottom.y - top.y, 0.5f);
}

TEST_F(WindowTest, TextureOffsetScrollsAndWraps) {
    auto stripes = std::make_shared<Material>();
    stripes->mainTexture = std::make_shared<Texture>(Texture{"red_over_blue"});
    stripes->lit = false;
    h.load("separator", [&](Engine& e) {
        GameObject* cam = e.createObject("Main Camera");
        cam->setPosition({0, 0, -10});
        cam->addComponent<Camera>();
        GameObject* q = e.createObject("separator");
        q->setLocalScale({4, 4, 1});
        auto* r = q->addComponent<Renderer>();
        r->shape = MeshShape::Quad;
        r->setSharedMaterial(stripes);
    });
    // The picture stands upright: its top rows at the top of the quad.
    PixelImage img = frame();
    Vec3 upper = pixelOf({0, 1, 0}), lower = pixelOf({0, -1, 0});
    expectColour(at(img, upper.x, upper.y), {1, 0, 0, 1}, "upper half");
    expectColour(at(img, lower.x, lower.y), {0, 0, 1, 1}, "lower half");
    // Half a turn of offset swaps the halves; one and a half wraps round to the same.
    for (float offset : {0.5f, 1.5f}) {
        stripes->setTextureOffset("_MainTex", {0, offset});
        img = frame();
        expectColour(at(img, upper.x, upper.y), {0, 0, 1, 1}, "upper half, scrolled");
        expectColour(at(img, lower.x, lower.y), {1, 0, 0, 1}, "lower half, scrolled");
    }
}

TEST_F(WindowTest, WithoutACameraClearsAndStillDrawsTheUi) {
    renderer->setUiSource([](Engine&, int, int, UiDrawList& list) {
        list.clear();
        rect(list, 0, 0, 50, 50, kYellow);
    });
    h.load("empty", [](Engine&) {});
    PixelImage img = frame();
    expectColour(at(img, 25, 25), kYellow, "UI");
    expectColour(at(img, 200, 200), {0, 0, 0, 1}, "cleared");
    EXPECT_EQ(renderer->worldDrawCalls(), 0);
}

TEST_F(WindowTest, UnknownPictureIsDrawnWhiteAndLoggedOnce) {
    h.load("tiny", [](Engine& e) {
        buildTinyScene(e);
        e.createObject("odd")->addComponent<SpriteRenderer>()->sprite = sprite("no_such_picture");
    });
    h.step(3);
    int mentions = 0;
    for (const std::string& line : h.log().texts())
        mentions += line.find("no_such_picture") != std::string::npos;
    EXPECT_EQ(mentions, 1);
}

TEST_F(WindowTest, ReportsKeysFocusAndClosing) {
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    key(SDLK_ESCAPE);
    key(SDLK_F12);
    SDL_Event down = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    SDL_PushEvent(&down);
    WindowEvents ev = window->pollEvents();
    EXPECT_TRUE(ev.escape);
    EXPECT_TRUE(ev.screenshot);
    EXPECT_FALSE(ev.quit);
    EXPECT_EQ(ev.width, window->pixelWidth());
    EXPECT_TRUE(window->pointer().held());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&focus);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ev = window->pollEvents();
    EXPECT_TRUE(ev.focusLost);
    EXPECT_TRUE(ev.quit);
    EXPECT_FALSE(ev.escape);
    EXPECT_FALSE(window->pointer().held());

    // The arrows move the focus, Enter presses it; the wheel steps: a notch down goes on, a
    // notch up back.
    auto wheel = [](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    };
    key(SDLK_RIGHT);
    key(SDLK_UP);
    key(SDLK_RETURN);
    WindowEvents nav = window->pollEvents();
    ASSERT_EQ(nav.nav.moveCount, 2);
    EXPECT_EQ(nav.nav.moves[0], FocusMove::Right);
    EXPECT_EQ(nav.nav.moves[1], FocusMove::Up);
    EXPECT_TRUE(nav.nav.activate);
    EXPECT_EQ(nav.step, 0);
    EXPECT_FALSE(window->pollEvents().nav.used);
    wheel(-1);
    EXPECT_EQ(window->pollEvents().step, 1);
    wheel(3);
    EXPECT_EQ(window->pollEvents().step, -1) << "one step per wheel event";
    EXPECT_EQ(window->pollEvents().step, 0);

    // F11 is the window's own business: it toggles full screen and back.
    bool was = window->fullscreen();
    key(SDLK_F11);
    window->pollEvents();
    EXPECT_NE(window->fullscreen(), was);
    key(SDLK_F11);
    window->pollEvents();
    EXPECT_EQ(window->fullscreen(), was);
}

// Where the X server has the game's window, which is what shows, as x, y, width and height;
// w is 0 when xwininfo cannot say.
SDL_Rect shownGeometry() {
    SDL_Rect r{};
    FILE* p = popen("xwininfo -name Tavrik 2>/dev/null", "r");
    if (!p) return r;
    char line[256];
    while (fgets(line, sizeof line, p)) {
        std::sscanf(line, " Absolute upper-left X: %d", &r.x);
        std::sscanf(line, " Absolute upper-left Y: %d", &r.y);
        std::sscanf(line, " Width: %d", &r.w);
        std::sscanf(line, " Height: %d", &r.h);
    }
    pclose(p);
    return r;
}

TEST_F(WindowTest, F11FillsTheScreenWithTheGameAndASecondPutsTheWindowBack) {
    if (shownGeometry().w == 0) GTEST_SKIP() << "xwininfo cannot see the window";
    SDL_Rect screenBounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screenBounds), 0) << SDL_GetError();
    const SDL_Rect before = shownGeometry();
    const int pixelsWide = window->pixelWidth(), pixelsHigh = window->pixelHeight();
    ASSERT_LT(before.h, screenBounds.h) << "the test needs a window smaller than the screen";
    h.load("tiny", buildTinyScene);

    // F11 as the player presses it; a window manager, where there is one, takes a moment.
    auto pressF11Until = [&](const SDL_Rect& want) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&key);
        SDL_Rect shown{};
        for (int i = 0; i < 100; ++i) {
            WindowEvents ev = window->pollEvents();
            if (ev.resized) renderer->setFramebufferSize(ev.width, ev.height);
            shown = shownGeometry();
            if (shown.w == want.w && shown.h == want.h && window->pixelWidth() == want.w &&
                window->pixelHeight() == want.h)
                break;
            SDL_Delay(20);
        }
        return shown;
    };
    SDL_Rect full = pressF11Until(screenBounds);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(full.x, screenBounds.x);
    EXPECT_EQ(full.y, screenBounds.y);
    EXPECT_EQ(full.w, screenBounds.w);
    EXPECT_EQ(full.h, screenBounds.h);
    EXPECT_EQ(window->pixelWidth(), screenBounds.w);
    EXPECT_EQ(window->pixelHeight(), screenBounds.h);
    // Drawn at the screen's size and shown whole: every corner is the camera's background
    // (from the second frame: the driver sizes its buffers again at a swap).
    frame();
    PixelImage shot = frame();
    ASSERT_EQ(shot.height, screenBounds.h);
    for (auto [fx, fy] :
         {std::pair{0.01f, 0.01f}, {0.99f, 0.01f}, {0.01f, 0.99f}, {0.99f, 0.99f}}) {
        SCOPED_TRACE(std::to_string(fx) + "," + std::to_string(fy));
        expectColour(at(shot, fx * float(shot.width), fy * float(shot.height)), kBackground,
                     "a corner of the full screen");
    }

    SDL_Rect back = pressF11Until(before);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(back.x, before.x);
    EXPECT_EQ(back.y, before.y);
    EXPECT_EQ(back.w, before.w);
    EXPECT_EQ(back.h, before.h);
    EXPECT_EQ(window->pixelWidth(), pixelsWide);
    EXPECT_EQ(window->pixelHeight(), pixelsHigh);
}

TEST_F(WindowTest, ScreenshotGoesToThePicturesFolder) {
    fs::path dir = fs::temp_directory_path() / ("tavrik-pictures-" + std::to_string(getpid()));
    fs::remove_all(dir);
    setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
    h.load("tiny", buildTinyScene);
    h.step();
    std::string error;
    fs::path saved = saveScreenshot(renderer->width(), renderer->height(), "game", &error);
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_FALSE(saved.empty()) << error;
    EXPECT_EQ(saved.parent_path(), dir);
    int w = 0, hgt = 0, n = 0;
    ASSERT_TRUE(stbi_info(saved.c_str(), &w, &hgt, &n));
    EXPECT_EQ(w, renderer->width());
    EXPECT_EQ(hgt, renderer->height());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tvk
