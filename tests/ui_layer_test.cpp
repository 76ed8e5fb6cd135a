#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/renderers.h"
#include "platform/ui/animation_clips.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_library.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/press_router.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/utf8.h"
#include "platform/ui/widgets.h"
#include "support/harness.h"

namespace tvk {
namespace {

// One font library for the whole file: finding the fonts is the slow part.
FontLibrary& fonts() {
    // Made on the first call and kept until the program ends, so glyphs cached by one test are
    // still there for the next.
    static FontLibrary library;
    return library;
}

// Anchors are fractions of the parent's rectangle, the pivot a fraction of the object's own. The
// position is the pivot's offset from the anchor, and the size is added to the span between the
// two anchors.
struct Placement {
    Vec2 anchorMin, anchorMax, pivot, position, size;
};

RectTransform* place(GameObject* o, const Placement& p) {
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    return rt;
}

// Anchors in opposite corners with nothing added to the span: the object fills its parent.
const Placement kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
// The pivot is the middle of the lower edge, 150 units above the parent's bottom. At 720 x 1280
// the scale is 2/3, which gives 400 x 120 pixels with the lower edge at 1280 - 100 = 1180.
const Placement kBottomCentre{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {600, 180}};
// A negative y goes down from the top edge, so the corner sits 40 units in from the left and 40
// below the top.
const Placement kTopLeft{{0, 1}, {0, 1}, {0, 1}, {40, -40}, {400, 100}};

// Solid images told apart by their red channel.
GameObject* panel(Engine& e, const char* name, GameObject* parent, const Placement& p, float red) {
    // The red value serves as the panel's key and is compared exactly later, so it must differ
    // between the panels of one test.
    GameObject* o = e.createObject(name, parent);
    place(o, p);
    o->addComponent<Image>()->color = {red, 0, 0, 1};
    return o;
}

// The drawn box of the flat quad with this red channel.
UiRect drawnRect(const UiDrawList& list, float red) {
    // Starts inside out so that the first vertex sets all four sides. If nothing with this red was
    // drawn, the box comes back inside out.
    UiRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const UiBatch& b : list.batches) {
        // Batches with an image hold glyphs or sprites, whose vertex colour might match by chance.
        if (b.image) continue;
        for (const UiVertex& v : b.vertices) {
            if (v.color.r != red) continue;
            r = {std::min(r.x0, v.x), std::min(r.y0, v.y), std::max(r.x1, v.x),
                 std::max(r.y1, v.y)};
        }
    }
    return r;
}

float drawnAlpha(const UiDrawList& list, float red) {
    for (const UiBatch& b : list.batches) {
        for (const UiVertex& v : b.vertices) {
            if (!b.image && v.color.r == red) return v.color.a;
        }
    }
    // No drawn alpha is negative, so -1 tells a panel that was left out from one drawn fully
    // transparent.
    return -1;
}

size_t glyphQuads(const UiDrawList& list) {
    size_t n = 0;
    for (const UiBatch& b : list.batches) {
        // A quad is two triangles of three vertices. Sprites would be counted too, so this suits
        // lists whose only images are glyph pages.
        if (b.image) n += b.vertices.size() / 6;
    }
    return n;
}

TEST(CanvasScale, ExpandFitsTheReferenceAndMatchBlendsTheSides) {
    Canvas c;  // 1080 x 1920
    // Expand takes the smaller of the two ratios. At 1280 x 720 they are 1280 / 1080 = 1.19 and
    // 720 / 1920 = 0.375, so the height decides; at 1080 x 2400 the width does.
    EXPECT_NEAR(c.scaleFor(720, 1280), 2.f / 3, 1e-5);
    EXPECT_NEAR(c.scaleFor(1280, 720), 0.375f, 1e-5);
    EXPECT_NEAR(c.scaleFor(1080, 2400), 1.f, 1e-5);
    c.scaleMode = Canvas::ScaleMode::MatchWidthOrHeight;
    struct Case {
        // Match 0 follows the width and 1 the height. Halfway is the geometric mean, sqrt(1.185 *
        // 0.375) = 0.667, not the average of 0.78.
        float match, expected;
    } cases[] = {{0, 1280.f / 1080}, {1, 720.f / 1920}, {0.5f, std::sqrt(1280.f / 1080 * 0.375f)}};
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.scaleFor(1280, 720), k.expected, 1e-4) << "match " << k.match;
    }
    EXPECT_EQ(c.scaleFor(0, 720), 1);  // a minimized window must not divide by zero
}

// The engine is declared first and therefore destroyed last, after the renderer. It owns the
// objects, so root and canvas are plain pointers into it.
class UiLayerTest : public ::testing::Test {
  protected:
    UiLayerTest() : renderer(fonts()) {
        root = engine.createObject("Screen");
        canvas = root->addComponent<Canvas>();
    }
    // Refills the same list each time, which lets a test check that its storage is reused.
    void draw(int w, int h) { renderer.buildUiDrawList(engine, w, h, list); }

    Engine engine;
    UiRenderer renderer;
    UiDrawList list;
    GameObject* root;
    Canvas* canvas;
};

TEST_F(UiLayerTest, AnchoredRectsStayUsableInLandscapeAndPortrait) {
    panel(engine, "Background", root, kStretch, 0.1f);
    panel(engine, "Play", root, kBottomCentre, 0.2f);
    panel(engine, "Title", root, kTopLeft, 0.3f);
    struct Window {
        int w, h;
    } windows[] = {{1280, 720}, {720, 1280}};
    for (auto [w, h] : windows) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        draw(w, h);
        // The expected pixel sizes follow from this scale: 2/3 in portrait, and 0.375 in
        // landscape, where the title becomes 150 x 37.5 pixels at (15, 15).
        float s = canvas->scaleFor(w, h);
        UiRect bg = drawnRect(list, 0.1f);
        EXPECT_FLOAT_EQ(bg.x0, 0);
        EXPECT_FLOAT_EQ(bg.y0, 0);
        EXPECT_FLOAT_EQ(bg.x1, float(w));
        EXPECT_FLOAT_EQ(bg.y1, float(h));

        UiRect play = drawnRect(list, 0.2f);
        EXPECT_GE(play.x0, 0);
        EXPECT_LE(play.x1, float(w));
        EXPECT_GE(play.y0, 0);
        // The lower edge is y1 because the window's y runs downwards; the 150 units are measured
        // up from the bottom.
        EXPECT_NEAR(play.y1, float(h) - 150 * s, 1e-3);
        EXPECT_NEAR((play.x0 + play.x1) / 2, float(w) / 2, 1e-3);
        EXPECT_NEAR(play.width() / play.height(), 600.f / 180, 1e-3);

        UiRect title = drawnRect(list, 0.3f);
        EXPECT_NEAR(title.x0, 40 * s, 1e-3);
        EXPECT_NEAR(title.y0, 40 * s, 1e-3);
        EXPECT_LE(title.x1, float(w) / 2);
        EXPECT_LE(title.y1, float(h) / 2);
    }
}

// A landscape layout is taken only by a canvas that has one, in a window wider than tall:
// there the element stands where its landscape placement says, at the landscape scale.
TEST_F(UiLayerTest, ALandscapeLayoutTakesOverInWideWindows) {
    GameObject* play = panel(engine, "Play", root, kBottomCentre, 0.2f);
    RectPlacement wide;
    wide.anchorMin = wide.anchorMax = {1, 1};
    wide.pivot = {1, 1};
    wide.anchoredPosition = {-30, -30};
    wide.sizeDelta = {300, 90};
    play->getComponent<RectTransform>()->landscape = wide;

    struct Case {
        bool hasLandscape;
        int w, h;
        float scale;
        UiRect expected;
    } cases[] = {
        // Without a landscape reference, both shapes use the portrait layout.
        {false,
         1280,
         720,
         0.375f,
         {640 - 112.5f, 720 - 56.25f - 67.5f, 640 + 112.5f, 720 - 56.25f}},
        {false, 720, 1280, 2.f / 3, {160, 1280 - 100 - 120, 560, 1280 - 100}},
        // With one: the portrait window keeps its layout, the landscape one takes its own.
        {true, 720, 1280, 2.f / 3, {160, 1280 - 100 - 120, 560, 1280 - 100}},
        {true, 1280, 720, 2.f / 3, {1280 - 20 - 200, 20, 1280 - 20, 20 + 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                     (c.hasLandscape ? " with a landscape layout" : ""));
        canvas->landscapeReference = c.hasLandscape ? Vec2{1920, 1080} : Vec2{0, 0};
        EXPECT_NEAR(canvas->scaleFor(c.w, c.h), c.scale, 1e-5);
        draw(c.w, c.h);
        UiRect r = drawnRect(list, 0.2f);
        EXPECT_NEAR(r.x0, c.expected.x0, 1e-3);
        EXPECT_NEAR(r.y0, c.expected.y0, 1e-3);
        EXPECT_NEAR(r.x1, c.expected.x1, 1e-3);
        EXPECT_NEAR(r.y1, c.expected.y1, 1e-3);
    }
}

// An element over a world point stands with its pivot where the camera shows the point,
// moved by its anchored position; it stays whole inside its parent near an edge, and keeps
// its own placement for a point behind the camera.
TEST_F(UiLayerTest, AnElementOverAWorldPointFollowsTheCameraAndStaysOnScreen) {
    GameObject* eye = engine.createObject("Eye");
    eye->setTag("MainCamera");
    eye->setPosition({0, 0, -10});
    eye->addComponent<Camera>();
    GameObject* tag = panel(engine, "Tag", root, kBottomCentre, 0.4f);
    auto* rt = tag->getComponent<RectTransform>();
    rt->anchoredPosition = {0, 20};
    const int w = 1280, h = 720;
    const float s = canvas->scaleFor(w, h);
    struct Case {
        Vec3 world;
        const char* what;
    } cases[] = {{{0, 0, 0}, "ahead"}, {{1000, 0, 0}, "far right"}, {{0, 0, -20}, "behind"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt->overWorldPoint = c.world;
        draw(w, h);
        UiRect r = drawnRect(list, 0.4f);
        EXPECT_NEAR(r.width(), 600 * s, 1e-3);
        if (std::string(c.what) == "ahead") {
            EXPECT_NEAR((r.x0 + r.x1) / 2, w / 2.f, 0.5f);
            EXPECT_NEAR(r.y1, h / 2.f - 20 * s, 0.5f);  // the pivot, its bottom, over the point
        } else if (std::string(c.what) == "far right") {
            EXPECT_NEAR(r.x1, float(w), 0.5f);
        } else {
            EXPECT_NEAR(r.y1, float(h) - 20 * s, 1e-3);  // at its anchors, as without a point
            EXPECT_NEAR((r.x0 + r.x1) / 2, w / 2.f, 1e-3);
        }
    }
    engine.destroy(eye);
}

TEST_F(UiLayerTest, AlphaAndScaleComeDownTheHierarchy) {
    // Opacities multiply on the way down: the box is drawn at 0.5 * 0.5 = 0.25, and the inner
    // image at 0.8 * 0.25 = 0.2.
    root->addComponent<CanvasRenderer>()->SetAlpha(0.5f);
    GameObject* box = panel(engine, "Box", root,
                            {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}}, 0.1f);
    box->addComponent<CanvasRenderer>()->SetAlpha(0.5f);
    // No RectTransform: the child covers its parent's rectangle.
    GameObject* inner = engine.createObject("Inner", box);
    auto* innerImage = inner->addComponent<Image>();
    innerImage->color = {0.2f, 0, 0, 0.8f};
    // The scale also applies to the child: 400 units become 200 pixels, so 100 to each side of the
    // centre at (540, 960).
    box->setLocalScale({0.5f, 0.5f, 1});

    draw(1080, 1920);  // scale 1
    EXPECT_FLOAT_EQ(drawnAlpha(list, 0.1f), 0.25f);
    EXPECT_FLOAT_EQ(drawnAlpha(list, 0.2f), 0.2f);
    // Both shrink to half about the box's pivot, the window centre.
    UiRect r = drawnRect(list, 0.2f);
    EXPECT_FLOAT_EQ(r.x0, 540 - 100);
    EXPECT_FLOAT_EQ(r.x1, 540 + 100);
    EXPECT_FLOAT_EQ(r.y0, 960 - 100);

    // Two separate ways of not being drawn: the whole object inactive, then the object active with
    // its image disabled.
    inner->setActive(false);
    draw(1080, 1920);
    EXPECT_EQ(drawnAlpha(list, 0.2f), -1);
    inner->setActive(true);
    innerImage->setEnabled(false);
    draw(1080, 1920);
    EXPECT_EQ(drawnAlpha(list, 0.2f), -1);
}

TEST_F(UiLayerTest, CanvasesDrawInSortOrderAndInactiveOnesNotAtAll) {
    // The canvas made first gets the higher order, so drawing in order of creation would give the
    // opposite result.
    canvas->sortOrder = 5;
    panel(engine, "Front", root, kStretch, 0.9f);
    GameObject* other = engine.createObject("Other");
    other->addComponent<Canvas>()->sortOrder = 1;
    panel(engine, "Back", other, kStretch, 0.1f);

    draw(720, 1280);
    ASSERT_EQ(list.batches.size(), 1u);  // one flat-colour batch for both
    // Two quads of six vertices each. The first vertex belongs to whatever is drawn first, so the
    // back panel has to lead.
    ASSERT_EQ(list.batches[0].vertices.size(), 12u);
    EXPECT_EQ(list.batches[0].vertices.front().color.r, 0.1f);
    EXPECT_EQ(list.batches[0].vertices.back().color.r, 0.9f);

    root->setActive(false);
    draw(720, 1280);
    EXPECT_EQ(drawnAlpha(list, 0.9f), -1);
    EXPECT_EQ(drawnAlpha(list, 0.1f), 1);
}

TEST_F(UiLayerTest, SpritesDrawTheirPictureAndTheRestStaysFlat) {
    auto picture = std::make_shared<PixelImage>();
    // The sprite carries just a name here; the picture comes from the hook set further down.
    auto sprite = std::make_shared<Sprite>(Sprite{"ring", nullptr});
    GameObject* a = panel(engine, "A", root, kStretch, 0.1f);
    a->getComponent<Image>()->sprite = sprite;
    panel(engine, "B", root, kStretch, 0.2f);

    draw(720, 1280);  // no hook yet
    // Without a hook the sprite's panel is drawn flat like the other one, so both share a batch.
    ASSERT_EQ(list.batches.size(), 1u);

    std::vector<std::string> asked;
    // The hook refers to locals of this test, so it must not be called once the body has ended.
    renderer.setSpriteLibrary([&](const Sprite& s) {
        asked.push_back(s.name);
        return std::shared_ptr<const PixelImage>(picture);
    });
    draw(720, 1280);
    // A batch has a single image, so the textured panel and the flat one can no longer share.
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].image.get(), picture.get());
    // The third vertex is the corner opposite the first, so u is 1 there when the whole picture is
    // shown.
    EXPECT_EQ(list.batches[0].vertices[2].u, 1);
    EXPECT_EQ(list.batches[1].image, nullptr);
    // One request only: the panel without a sprite never asks.
    EXPECT_EQ(asked, std::vector<std::string>{"ring"});
}

// A button that cannot act is drawn greyed and half see-through, its caption too; so is one
// that only looks so while its presses still come (the screen says why it refuses).
TEST_F(UiLayerTest, AButtonThatCannotActIsDrawnGreyedWithItsCaption) {
    ASSERT_TRUE(fonts().available());
    const Rgba fill{0.9f, 0.5f, 0.1f, 1};
    GameObject* o = panel(engine, "Button", root, kBottomCentre, fill.r);
    o->getComponent<Image>()->color = fill;
    auto* button = o->addComponent<Button>();
    GameObject* caption = engine.createObject("Caption", o);
    place(caption, kStretch);
    auto* text = caption->addComponent<TextLabel>();
    text->text = "GO";
    text->color = {0.2f, 0.1f, 0.4f, 1};
    struct Case {
        bool interactable, looksDisabled, greyed;
    };
    for (Case c : {Case{true, false, false}, Case{false, false, true}, Case{true, true, true},
                   Case{true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.interactable) + std::to_string(c.looksDisabled));
        button->interactable = c.interactable;
        button->looksDisabled = c.looksDisabled;
        draw(1080, 1920);
        Rgba drawnFill{}, drawnGlyph{};
        for (const UiBatch& b : list.batches) {
            ASSERT_FALSE(b.vertices.empty());
            (b.image ? drawnGlyph : drawnFill) = b.vertices.front().color;
        }
        if (!c.greyed) {
            EXPECT_EQ(drawnFill.r, fill.r);
            EXPECT_EQ(drawnFill.b, fill.b);
            EXPECT_EQ(drawnFill.a, 1);
            EXPECT_EQ(drawnGlyph.a, 1);
            continue;
        }
        EXPECT_FLOAT_EQ(drawnFill.a, 0.5f);
        EXPECT_FLOAT_EQ(drawnGlyph.a, 0.5f);
        EXPECT_LT(drawnFill.r - drawnFill.b, 0.3f * (fill.r - fill.b)) << "most colour gone";
        EXPECT_LT(drawnGlyph.b - drawnGlyph.g, 0.3f * (text->color.b - text->color.g));
    }
}

// A notice stays its two seconds of real time, fading at the end, even while the game's
// clock stands still; a second one starts the time over.
TEST(NoticeLine, ShowsForTwoRealSecondsThenGoes) {
    testing::Harness h;
    NoticeLine* notice = nullptr;
    h.load("Notice", [&](Engine& e) {
        GameObject* o = e.createObject("Notice");
        o->addComponent<CanvasRenderer>();
        o->addComponent<TextLabel>();
        notice = o->addComponent<NoticeLine>();
        o->setActive(false);
    });
    h.step();
    h.engine().setTimeScale(0);
    notice->show("Not now");
    EXPECT_TRUE(notice->gameObject().activeSelf());
    EXPECT_EQ(notice->text(), "Not now");
    h.step(60);  // 1 s
    EXPECT_TRUE(notice->showing());
    EXPECT_EQ(notice->gameObject().getComponent<CanvasRenderer>()->GetAlpha(), 1);
    notice->show("Still not");
    h.step(110);
    EXPECT_TRUE(notice->showing());
    EXPECT_LT(notice->gameObject().getComponent<CanvasRenderer>()->GetAlpha(), 1) << "fading";
    h.step(25);
    EXPECT_FALSE(notice->showing());
    EXPECT_FALSE(notice->gameObject().activeSelf());
}

TEST_F(UiLayerTest, HitTestFindsTheTopMostButtonThatWouldReact) {
    auto button = [&](const char* name, GameObject* parent) {
        GameObject* o = engine.createObject(name, parent);
        place(o, kBottomCentre);
        return o->addComponent<Button>();
    };
    Button* lower = button("Lower", root);
    Button* upper = button("Upper", root);
    GameObject* overlay = engine.createObject("Overlay");
    overlay->addComponent<Canvas>()->sortOrder = -1;  // drawn first, so below both
    Button* beneath = button("Beneath", overlay);

    // 720 x 1280: the button spans x 160..560, y 1060..1180.
    const float x = 360, y = 1120;
    EXPECT_EQ(hitTest(engine, 720, 1280, x, y), upper);
    EXPECT_EQ(hitTest(engine, 720, 1280, 100, y), nullptr);
    EXPECT_EQ(hitTest(engine, 720, 1280, x, 1050), nullptr);
    upper->interactable = false;
    EXPECT_EQ(hitTest(engine, 720, 1280, x, y), lower);
    lower->gameObject().setActive(false);
    EXPECT_EQ(hitTest(engine, 720, 1280, x, y), beneath);
    beneath->setEnabled(false);
    EXPECT_EQ(hitTest(engine, 720, 1280, x, y), nullptr);

    // A button shrunk (or at nothing, as it starts to grow in) is still hit where it is laid
    // out: x 160..560, y 1060..1180.
    upper->interactable = true;
    for (float k : {0.5f, 0.f}) {
        upper->gameObject().setLocalScale({k, k, 1});
        EXPECT_EQ(hitTest(engine, 720, 1280, 200, 1150), upper) << k;
        EXPECT_EQ(hitTest(engine, 720, 1280, 300, 1100), upper) << k;
        EXPECT_EQ(hitTest(engine, 720, 1280, 100, 1150), nullptr) << k;
    }
}

// What the game's pointer showed in any physics step or frame since the last look.
class PointerWatch : public Behaviour<PointerWatch> {
  public:
    // These stay set until clear(), so a press seen for a single step is not lost by the time the
    // test looks.
    bool down = false, held = false, up = false;
    // Watched in physics steps as well as in frames, since the game may read the pointer in
    // either.
    void onPhysicsStep() override { look(); }
    void onFrame() override { look(); }
    void clear() { down = held = up = false; }

  private:
    void look() {
        const Pointer& p = engine().input().pointer();
        down |= p.down;
        held |= p.held;
        up |= p.up;
    }
};

TEST_F(UiLayerTest, PressesGoToButtonsAndFullScreenLayersBeforeTheGame) {
    ScriptedPointer pointer;
    UiPressRouter router(engine);  // 720 x 1280 unless told
    engine.setInputDevice(&pointer);
    engine.input().setPressRouter(&router);
    auto* watch = engine.createObject("Game")->addComponent<PointerWatch>();
    int clicks[4] = {};
    auto button = [&](const char* name, GameObject* parent, int index) {
        GameObject* o = engine.createObject(name, parent);
        place(o, kBottomCentre);  // x 160..560, y 1060..1180 at 720 x 1280
        o->addComponent<Button>()->addListener([&clicks, index] { ++clicks[index]; });
    };
    button("Below", root, 0);
    GameObject* layer = engine.createObject("Layer");
    auto* layerCanvas = layer->addComponent<Canvas>();
    layerCanvas->sortOrder = 5;
    layerCanvas->blocksPresses = true;
    GameObject* tie = engine.createObject("Tie");  // same order, made later: drawn above
    tie->addComponent<Canvas>()->sortOrder = 5;
    GameObject* top = engine.createObject("Top");
    top->addComponent<Canvas>()->sortOrder = 9;
    button("OnLayer", layer, 1);
    button("OnTie", tie, 2);
    button("OnTop", top, 3);
    auto tap = [&](float x, float y, int frames = 3) {
        watch->clear();
        pointer.press(x, y);
        engine.runFrames(frames);
        pointer.release();
        engine.runFrames(2);
    };
    auto clicked = [&] { return std::vector<int>(std::begin(clicks), std::end(clicks)); };
    using V = std::vector<int>;
    engine.runFrames(1);  // the buttons are on the screen before the first finger comes

    // The top-most button takes the press, and the game sees nothing of it, held or lifted.
    tap(360, 1120);
    EXPECT_EQ(clicked(), (V{0, 0, 0, 1}));
    EXPECT_FALSE(watch->down || watch->held || watch->up);
    top->setActive(false);
    tap(360, 1120);
    EXPECT_EQ(clicked(), (V{0, 0, 1, 1})) << "a tie drawn later is above the layer";
    tie->setActive(false);
    tap(360, 1120);
    EXPECT_EQ(clicked(), (V{0, 1, 1, 1})) << "the layer's own button";
    layer->findChild("OnLayer")->setActive(false);
    tap(360, 1120);
    tap(20, 20);
    EXPECT_EQ(clicked(), (V{0, 1, 1, 1})) << "nothing below the layer is reachable";
    EXPECT_FALSE(watch->down || watch->held || watch->up) << "nor is the game";

    // Without the layer the button below takes its press; a press beside it is the game's.
    layer->setActive(false);
    tap(360, 1120);
    EXPECT_EQ(clicked(), (V{1, 1, 1, 1}));
    EXPECT_FALSE(watch->down || watch->held);
    tap(20, 20);
    EXPECT_TRUE(watch->down && watch->held && watch->up);

    // The router lays out the screen at the size it is told: at 1280 x 720 the button spans
    // x 527..752, y 596..664.
    router.setScreenSize(1280, 720);
    tap(640, 1120);
    EXPECT_EQ(clicked(), (V{1, 1, 1, 1}));
    tap(640, 650);
    EXPECT_EQ(clicked(), (V{2, 1, 1, 1}));
    engine.input().setPressRouter(nullptr);
    engine.setInputDevice(nullptr);
}

TEST(FontLibrary, FindsALatinAndACjkFaceAndFallsBackPerGlyph) {
    FontLibrary& f = fonts();
    ASSERT_TRUE(f.available());
    ASSERT_GE(f.faces().size(), 2u);
    EXPECT_EQ(f.faces()[0].family, "DejaVu Sans");
    // Faces are tried in order and the index says which one supplied the glyph. Latin and Cyrillic
    // come from the first; the Chinese character is not in it and falls to the second.
    EXPECT_EQ(f.glyph(32, U'A').face, 0);
    EXPECT_EQ(f.glyph(32, U'Ж').face, 0);
    EXPECT_EQ(f.glyph(32, U'再').face, 1);
    EXPECT_TRUE(f.glyph(32, U'再').covered);
}

TEST(FontLibrary, AMissingFamilyIsReplacedByAFontForItsLanguageOrLeftOut) {
    FontLibrary::Options options;
    // Each entry is a family and a language. The second family does not exist but its language
    // finds a substitute; the third has neither and is dropped, which leaves two faces.
    options.faces = {{"DejaVu Sans", ""},
                     {"No Such CJK Family", "zh-cn"},
                     {"No Such Family Either", "x-no-such-language"}};
    FontLibrary library(options);
    ASSERT_EQ(library.faces().size(), 2u);
    // The face keeps the name that was asked for, even though another font stands in for it.
    EXPECT_EQ(library.faces()[1].family, "No Such CJK Family");
    EXPECT_TRUE(library.missingGlyphs("再玩一次").empty());
}

TEST(FontLibrary, EveryLanguageIsCovered) {
    struct Sample {
        const char* language;
        const char* text;
    } samples[] = {
        {"English", "High score: 120"},
        {"German", "Höchster Punktestand, größer"},
        {"Spanish", "¡Juega otra vez! ¿Año?"},
        {"French", "Rejouer, meilleur œuvre à côté"},
        {"Italian", "Gioca ancora: più città"},
        {"Japanese", "もう一度プレイ、ハイスコア"},
        {"Portuguese", "Jogar novamente, recorde não é"},
        {"Russian", "Игра окончена. Рекорд: ёж"},
        {"Turkish", "Tekrar oyna: İyi şanslar, ğüç"},
        {"Vietnamese", "Chơi lại, Điểm cao nhất ỗ"},
        {"Chinese", "再玩一次，最高分"},
    };
    // A text passes when each of its characters is found in at least one face; it need not be the
    // same face for all.
    for (const Sample& s : samples) {
        EXPECT_TRUE(fonts().missingGlyphs(s.text).empty()) << s.language;
    }
    // A private-use code point no font has; the line break is never a glyph.
    EXPECT_EQ(fonts().missingGlyphs("a\U000F0001b\n\U000F0001"), std::vector<char32_t>{0xF0001});
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        // Some literals are split before the letter a, which is a hexadecimal digit and would
        // otherwise be read as part of the escape.
        std::string bytes;
        // A broken sequence gives one replacement character, however many bytes it spans, and
        // decoding resumes at the next good byte: E6 9C followed by a gives the replacement and
        // then the a.
        std::u32string expected;
    } cases[] = {
        {"a\xC3\xA9", U"aé"},
        {"\xE6\x9C\x80", U"最"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xFF"
         "a",
         U"\uFFFDa"},
        {"\xC3", U"\uFFFD"},  // cut off at the end
        {"\xE6\x9C"
         "a",
         U"\uFFFDa"},                 // cut off before an ASCII byte
        {"\xC0\xAF", U"\uFFFD"},      // overlong
        {"\xED\xA0\x80", U"\uFFFD"},  // surrogate
        {"\x80", U"\uFFFD"},          // stray continuation
    };
    for (const Case& c : cases) {
        std::vector<char32_t> out;
        decodeUtf8(c.bytes, out);
        EXPECT_EQ(std::u32string(out.begin(), out.end()), c.expected);
    }
}

TEST(Utf8, EveryLengthsFirstAndLastCodePointEncodesAndDecodesBack) {
    for (char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string bytes;
        appendUtf8(bytes, c);
        EXPECT_EQ(bytes.size(), c < 0x80      ? 1u
                                : c < 0x800   ? 2u
                                : c < 0x10000 ? 3u
                                              : 4u)
            << uint32_t(c);
        std::vector<char32_t> out;
        decodeUtf8(bytes, out);
        EXPECT_EQ(out, std::vector<char32_t>{c}) << uint32_t(c);
    }
}

TEST_F(UiLayerTest, UnchangedLabelsCostNoRasterizingNorShaping) {
    std::vector<TextLabel*> labels;
    for (int i = 0; i < 3; ++i) {
        GameObject* o = engine.createObject("Label", root);
        place(o, {{0, 1}, {0, 1}, {0, 1}, {20, -20 - 120.f * float(i)}, {900, 100}});
        auto* l = o->addComponent<TextLabel>();
        l->fontSize = 61;  // a size no other test draws
        // Two labels that differ in one digit and one in Chinese, so more than one font face is
        // involved.
        l->text = i == 2 ? "再玩一次" : "Score " + std::to_string(120 + i);
        labels.push_back(l);
    }
    draw(1080, 1920);
    // The first draw fills the caches. The library also counts the work of other tests, so only
    // differences from these values mean anything.
    uint64_t rasters = fonts().rasterizations();
    uint64_t shapes = renderer.shapedLabels();
    size_t quads = glyphQuads(list);
    // Five letters and three digits in each score label, and four Chinese characters.
    EXPECT_EQ(quads, 5u + 3 + 5 + 3 + 4);  // spaces draw nothing

    // Pointers stay: the steady frame reuses every vector.
    const UiBatch* batches = list.batches.data();
    const UiVertex* vertices = list.batches.back().vertices.data();
    draw(1080, 1920);
    EXPECT_EQ(fonts().rasterizations(), rasters);
    EXPECT_EQ(renderer.shapedLabels(), shapes);
    EXPECT_EQ(glyphQuads(list), quads);
    EXPECT_EQ(list.batches.data(), batches);
    EXPECT_EQ(list.batches.back().vertices.data(), vertices);

    // Moving a label re-places its quads but shapes nothing.
    labels[0]->gameObject().getComponent<RectTransform>()->anchoredPosition.x = 60;
    draw(1080, 1920);
    EXPECT_EQ(renderer.shapedLabels(), shapes);

    // "Score 120" -> "Score 125": one label shaped, one new glyph.
    labels[0]->text = "Score 125";
    draw(1080, 1920);
    EXPECT_EQ(renderer.shapedLabels(), shapes + 1);
    // The digits 0, 1 and 2 are already cached at this size, so the 5 is the one glyph to
    // rasterize.
    EXPECT_EQ(fonts().rasterizations(), rasters + 1);
}

TEST_F(UiLayerTest, LabelsAlignWrapAndShrinkInsideTheirRect) {
    GameObject* o = engine.createObject("Label", root);
    // 600 x 200 in the middle of a 1080 x 1920 window: x 240..840, y 860..1060.
    place(o, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200}});
    auto* label = o->addComponent<TextLabel>();
    label->text = "Rejouer";
    label->fontSize = 48;
    // Takes in every vertex of the list, so the label has to be the only thing on the screen.
    auto inkBox = [&] {
        draw(1080, 1920);
        UiRect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const UiBatch& b : list.batches) {
            for (const UiVertex& v : b.vertices)
                r = {std::min(r.x0, v.x), std::min(r.y0, v.y), std::max(r.x1, v.x),
                     std::max(r.y1, v.y)};
        }
        return r;
    };
    struct Case {
        TextAlignment alignment;
        // Where the aligned side should lie: the left edge, the middle or the right edge of the
        // rectangle.
        float expectedCentre;
    };
    for (Case c : {Case{TextAlignment::Left, 240}, Case{TextAlignment::Center, 540},
                   Case{TextAlignment::Right, 840}}) {
        label->alignment = c.alignment;
        UiRect r = inkBox();
        // Measures the side that the alignment pins. The tolerance of 6 pixels below leaves room
        // for the gap between a glyph's quad and its advance.
        float anchor = c.alignment == TextAlignment::Left    ? r.x0
                       : c.alignment == TextAlignment::Right ? r.x1
                                                             : (r.x0 + r.x1) / 2;
        EXPECT_NEAR(anchor, c.expectedCentre, 6) << int(c.alignment);
        EXPECT_NEAR((r.y0 + r.y1) / 2, 960, 12);
    }

    // A long text wraps onto lines that fit the width, shrinking to fit the height.
    label->alignment = TextAlignment::Center;
    label->text = "Juega otra vez y supera tu puntuación más alta de hoy";
    UiRect wrapped = inkBox();
    EXPECT_GE(wrapped.x0, 240);
    EXPECT_LE(wrapped.x1, 840);
    EXPECT_GE(wrapped.y0, 860);
    EXPECT_LE(wrapped.y1, 1060);
    // More than 72 pixels is too tall for a single line at this size.
    EXPECT_GT(wrapped.height(), 48 * 1.5f);  // on more than one line
    EXPECT_LE(label->layout.drawnPixelSize, 48);

    // Kept on one line, it shrinks until it fits the width; Overflow spills over.
    label->fit = TextFit::Shrink;
    UiRect shrunk = inkBox();
    EXPECT_GE(shrunk.x0, 240);
    EXPECT_LE(shrunk.x1, 840);
    EXPECT_LT(shrunk.height(), 48);
    // The whole sentence on one line is far wider than 600 pixels at size 48, so the size must
    // drop well below that.
    EXPECT_LT(label->layout.drawnPixelSize, 30);
    label->fit = TextFit::Overflow;
    UiRect spilled = inkBox();
    EXPECT_LT(spilled.x0, 240);
    EXPECT_GT(spilled.x1, 840);

    // Chinese has no spaces and still wraps, between characters.
    label->fit = TextFit::WrapThenShrink;
    // Twenty characters, each about as wide as the font size, come to some 960 pixels at 48, which
    // needs at least two lines of 600.
    label->text = "再玩一次再玩一次再玩一次再玩一次再玩一次";
    UiRect cjk = inkBox();
    EXPECT_LE(cjk.x1 - cjk.x0, 600);
    EXPECT_GT(cjk.height(), 48 * 1.5f);
}

TEST(FontLibrary, AFullAtlasStartsOverAndLabelsReshape) {
    FontLibrary::Options options;
    options.pageSize = 96;  // room for about a dozen glyphs of 36 pixels
    // With a single page there is nowhere to grow, so a glyph that does not fit forces the cache
    // to start over.
    options.maxPages = 1;
    FontLibrary small(options);
    ASSERT_TRUE(small.available());
    Engine engine;
    UiRenderer renderer(small);
    GameObject* root = engine.createObject("Screen");
    root->addComponent<Canvas>();
    std::vector<TextLabel*> labels;
    // Eight different glyphs in all, which fit on the page together.
    for (const char* text : {"ABCD", "EFGH"}) {
        GameObject* o = engine.createObject("Label", root);
        place(o, kStretch);
        auto* l = o->addComponent<TextLabel>();
        l->fontSize = 36;
        l->text = text;
        labels.push_back(l);
    }
    UiDrawList list;
    renderer.buildUiDrawList(engine, 1080, 1920, list);
    EXPECT_EQ(small.generation(), 0u);

    // Eight new glyphs do not fit beside the first eight: the cache starts over. The label
    // drawn before that still shows its old page, which the draw list keeps alive.
    labels[1]->text = "IJKLMNOP";
    renderer.buildUiDrawList(engine, 1080, 1920, list);
    // The generation counts how often the cache has started over; layouts made under an older one
    // point at glyph positions that are no longer valid.
    EXPECT_EQ(small.generation(), 1u);
    // One batch for the old page with the first label and one for the new page with the second.
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_NE(list.batches[0].image, nullptr);
    EXPECT_EQ(list.batches[1].image.get(), small.atlas().page(0).get());

    // The next frame shapes the first label again into the new page, and it all fits.
    renderer.buildUiDrawList(engine, 1080, 1920, list);
    EXPECT_EQ(small.generation(), 1u);
    // The layout remembers the generation it was shaped in, and a mismatch is what makes the label
    // shape again although its text is unchanged.
    EXPECT_EQ(labels[0]->layout.generation, 1u);
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].image.get(), small.atlas().page(0).get());
    // Four glyphs from the first label and eight from the second, six vertices each.
    EXPECT_EQ(list.batches[0].vertices.size(), 12u * 6);
}

TEST(AnimationPlayer, PlaysTheNamedClipOnScaleAndAlpha) {
    // A key is a time, a scale and an opacity. The later key is given first, so the result must
    // not depend on the order in which keys are listed. Clips are registered for the whole
    // program, hence the removal at the end.
    AnimationClips::add("test-pop", {{0.5f, {1.5f, 1.5f, 1.5f}, 0}, {0, {0.5f, 0.5f, 0.5f}, 1}});
    Engine engine;
    GameObject* o = engine.createObject("Popup");
    auto* alpha = o->addComponent<CanvasRenderer>();
    auto* player = o->addComponent<AnimationPlayer>();
    player->clip = "test-pop";

    player->play();
    // The first key is applied inside play(), before any frame has run.
    EXPECT_FLOAT_EQ(o->localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(alpha->GetAlpha(), 1);
    engine.runFrames(15);  // 0.25 s
    // Halfway through the 0.5 s: the scale is midway between 0.5 and 1.5, the opacity midway
    // between 1 and 0.
    EXPECT_NEAR(o->localScale().y, 1.0f, 1e-3);
    EXPECT_NEAR(alpha->GetAlpha(), 0.5f, 1e-3);
    EXPECT_TRUE(player->isPlaying());
    // 45 frames in all are 0.75 s, past the end of the clip, and the last key stays in place.
    engine.runFrames(30);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(o->localScale().z, 1.5f);
    EXPECT_FLOAT_EQ(alpha->GetAlpha(), 0);

    player->play();  // restarts
    EXPECT_FLOAT_EQ(o->localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(alpha->GetAlpha(), 1);
    EXPECT_EQ(player->plays(), 2);
    engine.setTimeScale(0);  // animations stand still with the game
    engine.runFrames(10);
    EXPECT_FLOAT_EQ(o->localScale().x, 0.5f);

    // An unknown clip changes nothing and ends after clipLength.
    engine.setTimeScale(1);
    player->clip = "no-such-clip";
    // 0.1 s is 6 frames, so the 10 that follow are enough for playing to end.
    player->clipLength = 0.1f;
    player->play();
    engine.runFrames(10);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(o->localScale().x, 0.5f);
    AnimationClips::remove("test-pop");
}

}  // namespace
}  // namespace tvk
