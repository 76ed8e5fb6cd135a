// Text over the world reads in every colour theme: each glyph of every screen, over the
// sky, the pillars and the far ground of each theme as lit and fogged, through whatever
// panels lie under it, has at least the 4.5:1 contrast that normal text needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/font_library.h"
#include "platform/ui/ui_renderer.h"
#include "scene/game_scene.h"
#include "scene/themes.h"
#include "support/contrast.h"
#include "support/harness.h"
#include "support/screens.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

using testing::contrast;
using testing::over;
using testing::worldColours;

TEST(ContrastMath, MatchesTheKnownRatios) {
    EXPECT_NEAR(contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21, 1e-3f);
    EXPECT_NEAR(contrast({1, 1, 1, 1}, {1, 1, 1, 1}), 1, 1e-6f);
    // Mid grey #777 on white is the usual borderline example: 4.48:1.
    EXPECT_NEAR(contrast({0x77 / 255.f, 0x77 / 255.f, 0x77 / 255.f, 1}, {1, 1, 1, 1}), 4.48f,
                0.01f);
}

struct Quad {
    float x0, y0, x1, y1;
    Rgba color;
    bool glyph;
    bool flat;  // a plain colour, no picture
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

std::vector<Quad> quadsOf(const UiDrawList& list, const FontLibrary& fonts) {
    std::vector<Quad> out;
    for (const UiBatch& b : list.batches) {
        bool glyph = false;
        for (int i = 0; i < fonts.atlas().pageCount(); ++i)
            glyph = glyph || b.image.get() == fonts.atlas().page(i).get();
        for (size_t v = 0; v + 5 < b.vertices.size(); v += 6) {
            const UiVertex& a = b.vertices[v];
            const UiVertex& c = b.vertices[v + 2];
            out.push_back({std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x),
                           std::max(a.y, c.y), a.color, glyph, !b.image});
        }
    }
    return out;
}

struct Worst {
    float ratio = 99;
    std::string where;
};

// The lowest contrast of any glyph of the frame over any of `world`; glyphs under a later
// layer (a backdrop that covers the screen below it) are not meant to be read.
void check(const std::vector<Quad>& quads, const std::vector<Rgba>& world, const std::string& what,
           Worst& worst) {
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& g = quads[i];
        if (!g.glyph || g.color.a < 0.05f) continue;
        float cx = (g.x0 + g.x1) / 2, cy = (g.y0 + g.y1) / 2;
        bool hidden = false;
        for (size_t j = i + 1; j < quads.size() && !hidden; ++j)
            hidden = !quads[j].glyph && quads[j].color.a >= 0.5f && quads[j].contains(cx, cy);
        if (hidden) continue;
        for (Rgba w : world) {
            Rgba back = w;
            for (size_t j = 0; j < i; ++j) {
                if (!quads[j].glyph && quads[j].contains(cx, cy)) back = over(back, quads[j].color);
            }
            float r = contrast(over(back, g.color), back);
            if (r < worst.ratio) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "%s: glyph at (%.0f, %.0f), text (%.2f %.2f %.2f)",
                              what.c_str(), cx, cy, g.color.r, g.color.g, g.color.b);
                worst = {r, buf};
            }
        }
    }
}

TEST(TextContrast, EveryScreenReadsOverEveryTheme) {
    static FontLibrary fonts;
    ASSERT_TRUE(fonts.available());
    testing::Harness h;
    h.load(kGameSceneName, buildGameScene);
    h.step(60);
    GUIManager* gui = GUIManager::instance.get();
    ASSERT_TRUE(gui);
    struct Screen {
        const char* name;
        GameObject* root;
    };
    const Screen screens[] = {{"menu", &gui->mainMenuGUI->gameObject()},
                              {"in-game", &gui->inGameGUI->gameObject()},
                              {"pause", &gui->pauseGUI->gameObject()},
                              {"tutorial", &gui->tutorialGUI->gameObject()},
                              {"game over", &gui->gameOverGUI->gameObject()},
                              {"one more chance", &gui->oneMoreChanceGUI->gameObject()}};
    const std::vector<ColorTemplate> themes = colorThemes();
    UiRenderer ui(fonts);
    UiDrawList list;
    for (const Screen& s : screens) {
        testing::showOnlyScreen(s.root);
        // The in-game display with a pop-up at its brightest, its message showing.
        if (s.root == &gui->inGameGUI->gameObject()) {
            IncreaseText::instance->gameObject().setActive(true);
            IncreaseText::instance->ActivateEffect(3);
        }
        h.step(20);
        float lowest = 99;
        for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{1600, 600}, std::pair{720, 1280}}) {
            ui.buildUiDrawList(h.engine(), w, hgt, list);
            std::vector<Quad> quads = quadsOf(list, fonts);
            ASSERT_TRUE(std::any_of(quads.begin(), quads.end(), [](const Quad& q) {
                return q.glyph;
            })) << s.name;
            for (size_t t = 0; t < themes.size(); ++t) {
                Worst worst;
                std::string what = std::string(s.name) + ", theme " + std::to_string(t) + ", " +
                                   std::to_string(w) + "x" + std::to_string(hgt);
                check(quads, worldColours(themes[t]), what, worst);
                EXPECT_GE(worst.ratio, 4.5f) << worst.where << ": " << worst.ratio << ":1";
                lowest = std::min(lowest, worst.ratio);
            }
        }
        std::printf("contrast: %s, lowest %.2f:1\n", s.name, double(lowest));
    }
}

// The pop-up shows over the open sky from its first frame to its last: never a half-faded
// text that greys into the theme behind it.
TEST(TextContrast, ThePointPopUpReadsThroughoutItsShow) {
    static FontLibrary fonts;
    ASSERT_TRUE(fonts.available());
    testing::Harness h;
    h.load(kGameSceneName, buildGameScene);
    h.step(60);
    testing::showOnlyScreen(&IncreaseText::instance->gameObject());
    IncreaseText::instance->ActivateEffect(3);
    const std::vector<ColorTemplate> themes = colorThemes();
    UiRenderer ui(fonts);
    UiDrawList list;
    Worst worst;
    int shown = 0;
    // A second of game time covers the whole clip.
    for (int frame = 0; frame < 66; ++frame) {
        h.step();
        ui.buildUiDrawList(h.engine(), 1280, 720, list);
        std::vector<Quad> quads = quadsOf(list, fonts);
        if (std::any_of(quads.begin(), quads.end(),
                        [](const Quad& q) { return q.glyph && q.color.a >= 0.05f; }))
            ++shown;
        for (size_t t = 0; t < themes.size(); ++t)
            check(quads, worldColours(themes[t]),
                  "frame " + std::to_string(frame) + ", theme " + std::to_string(t), worst);
    }
    EXPECT_GT(shown, 30);
    EXPECT_GE(worst.ratio, 4.5f) << worst.where << ": " << worst.ratio << ":1";
}

// A plate that lies straight over the world is opaque, so that a pillar behind it cannot
// show through as a dark notch in it. Full-window backdrops dim the game on purpose.
TEST(Plates, OverTheWorldAreOpaque) {
    static FontLibrary fonts;
    ASSERT_TRUE(fonts.available());
    testing::Harness h;
    h.load(kGameSceneName, buildGameScene);
    h.step(60);
    GUIManager* gui = GUIManager::instance.get();
    ASSERT_TRUE(gui);
    UiRenderer ui(fonts);
    UiDrawList list;
    for (GameObject* screen : {&gui->mainMenuGUI->gameObject(), &gui->inGameGUI->gameObject(),
                               &IncreaseText::instance->gameObject()}) {
        testing::showOnlyScreen(screen);
        if (screen == &IncreaseText::instance->gameObject())
            IncreaseText::instance->ActivateEffect(3);
        h.step(20);
        for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{915, 412}, std::pair{412, 915}}) {
            ui.buildUiDrawList(h.engine(), w, hgt, list);
            int plates = 0;
            for (const Quad& q : quadsOf(list, fonts)) {
                bool window = q.x0 <= 0 && q.y0 <= 0 && q.x1 >= float(w) && q.y1 >= float(hgt);
                if (!q.flat || q.glyph || window || q.color.a <= 0) continue;
                ++plates;
                EXPECT_GE(q.color.a, 0.999f)
                    << screen->name() << " at " << w << "x" << hgt << ": a plate at (" << q.x0
                    << ", " << q.y0 << ")-(" << q.x1 << ", " << q.y1 << ") lets the world through";
            }
            EXPECT_GT(plates, 0) << screen->name();
        }
    }
}

}  // namespace
}  // namespace tvk
