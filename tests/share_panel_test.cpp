// The panel a share leaves in the window, on the headless harness: what it shows, its
// buttons, and that it takes the presses while it is up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/material.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "scene/texts.h"
#include "support/event_trace.h"
#include "support/harness.h"
#include "ui/share_panel.h"

namespace tvk {
namespace {

namespace fs = std::filesystem;

// Lays a SharePanel over a small screen whose one button fills the window, then clicks the panel's
// buttons and looks at where the effects land: the clipboard list, the harness's URL opener and
// the event trace. Each show() gets a result, a picture and the share text, and the result decides
// which parts the panel has. Closing takes effect at once for open() and for presses, while the
// panel's object is gone after the next step. The shrinking of the picture is also tested alone,
// on pixels small enough to work out by hand.
std::shared_ptr<PixelImage> picture(int w, int h, uint8_t shade) {
    auto p = std::make_shared<PixelImage>();
    p->width = w;
    p->height = h;
    p->rgba.assign(size_t(w) * size_t(h) * 4, shade);
    return p;
}

class SharePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, not a pointer to a literal, because mkdtemp writes the final name over
        // the X's.
        char pattern[] = "/tmp/tavrik-panel-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        loadGameTexts(h.rt.localization);
        h.load("screen", [](Engine& e) {
            // A button of the screen below the panel.
            GameObject* root = e.createObject("Below");
            root->addComponent<Canvas>();
            GameObject* b = e.createObject("Button", root);
            auto* r = b->addComponent<RectTransform>();
            // Anchors from corner to corner with no extra size stretch the button over the whole
            // canvas. Any point would hit it if the panel let the press through.
            r->anchorMin = {0, 0};
            r->anchorMax = {1, 1};
            r->sizeDelta = {0, 0};
            b->addComponent<Button>();
        });
        h.engine().setTrace(&trace);
    }
    void TearDown() override {
        // The trace is a member declared after the harness, so it is destroyed first; the engine
        // must let go of it before that.
        h.engine().setTrace(nullptr);
        fs::remove_all(dir);
    }
    std::string text(const char* name) {
        GameObject* o = h.find(name);
        // Takes the name of a label or of a button; for a button the text is on its Caption child.
        if (o && !o->getComponent<TextLabel>()) o = o->findChild("Caption");
        return o ? o->getComponent<TextLabel>()->text : "(missing)";
    }

    testing::Harness h;
    testing::EventTrace trace{"folder"};
    fs::path dir;
    std::vector<std::string> clipboard;
    // Declared last because it is built from the harness's engine and opener, and so it is also
    // destroyed before them.
    SharePanel panel{h.engine(), h.rt.urlOpener.get(),
                     [this](const std::string& t) { clipboard.push_back(t); }};
};

TEST_F(SharePanelTest, ShowsThePictureAndWhereAndItsButtonsDoWhatTheySay) {
    const std::string file = (dir / "tavrik-share-1.png").string();
    panel.show({true, file, ""}, picture(1280, 720, 90), "Can you swing further?");
    ASSERT_TRUE(panel.open());
    EXPECT_EQ(text("Title"), "Picture saved");
    EXPECT_EQ(text("Where"), file);

    // Its picture is the shot, small, in its own shape.
    GameObject* shown = h.find("Picture");
    ASSERT_NE(shown, nullptr);
    const Image* image = shown->getComponent<Image>();
    std::shared_ptr<const PixelImage> p = panel.picture(*image->sprite);
    ASSERT_TRUE(p);
    EXPECT_LE(std::max(p->width, p->height), SharePanel::kThumbnailSide);
    // The sides are whole pixels, so the shrunk picture can miss 16:9 by a little.
    EXPECT_NEAR(float(p->width) / float(p->height), 16.f / 9.f, 0.02f);
    // Averaging an even shade of 90 gives 90 again, which shows the pixels come from the picture
    // passed in.
    EXPECT_EQ(p->rgba[0], 90);
    Sprite other;
    // The same name on a different sprite object must not be enough to get the picture.
    other.name = SharePanel::kPictureSprite;
    EXPECT_EQ(panel.picture(other), nullptr) << "only the panel's own sprite";

    // Nothing below the panel takes a press while it is up.
    PressTarget beside = pressTarget(h.engine(), 720, 1280, 10, 10);
    EXPECT_TRUE(beside.blocked);
    EXPECT_EQ(beside.button, nullptr);

    panel.copyButton()->click();
    EXPECT_EQ(clipboard, std::vector<std::string>{"Can you swing further?"});
    EXPECT_EQ(text("CopyButton"), "COPIED!");
    panel.folderButton()->click();
    // The opener is given the folder that holds the file, not the file's path.
    EXPECT_EQ(h.urls().folders(), std::vector<std::string>{dir.string()});
    EXPECT_EQ(trace.values("path"), std::vector<std::string>{dir.string()});

    Button* close = panel.closeButton();
    EXPECT_TRUE(close->cancel) << "Escape and Back dismiss it";
    close->click();
    EXPECT_FALSE(panel.open());
    EXPECT_FALSE(pressTarget(h.engine(), 720, 1280, 10, 10).blocked);
    h.step();
    EXPECT_EQ(h.find("SharePanel"), nullptr);
    EXPECT_FALSE(panel.close()) << "nothing left to close";
}

// A folder the desktop could not show (its helper exits with an error) is told on the panel
// for a moment; one it shows says nothing.
TEST_F(SharePanelTest, AFolderTheDesktopCouldNotShowIsToldOnThePanel) {
    panel.show({true, (dir / "tavrik-share-1.png").string(), ""}, picture(64, 36, 90), "Hi");
    ASSERT_NE(panel.notice(), nullptr);
    panel.folderButton()->click();
    h.step();
    // The step matters: an answer arrives at a poll, so checking straight after the click would
    // prove nothing.
    EXPECT_FALSE(panel.notice()->showing());

    h.urls().setFailing(true);
    panel.folderButton()->click();
    EXPECT_FALSE(panel.notice()->showing()) << "the answer comes at the next poll";
    h.step();
    EXPECT_TRUE(panel.notice()->showing());
    EXPECT_EQ(panel.notice()->text(), "The folder could not be opened");
    h.step(125);
    EXPECT_FALSE(panel.notice()->showing());
    // The failed attempt is recorded as well: one request for each click.
    EXPECT_EQ(h.urls().folders().size(), 2u);
}

TEST_F(SharePanelTest, AFailedShareSaysSoAndOffersNoFolder) {
    // Set before show(), so the panel is built with German texts.
    h.engine().services().localization->setLanguage("German");
    panel.show({false, "", "cannot make the folder"}, picture(720, 1280, 10), "Text");
    EXPECT_EQ(text("Title"), "Das Bild konnte nicht gespeichert werden");
    // A picture was passed in, yet a failed share shows none.
    EXPECT_EQ(h.find("Picture"), nullptr);
    EXPECT_EQ(panel.folderButton(), nullptr);
    // The text can still be pasted elsewhere when no file was written, so copying stays on offer.
    ASSERT_NE(panel.copyButton(), nullptr);
    panel.copyButton()->click();
    EXPECT_EQ(clipboard.size(), 1u);

    // A second share replaces the panel.
    panel.show({true, (dir / "b.png").string(), ""}, picture(720, 1280, 10), "Text");
    // show() on an open panel needs no close() first and leaves no second panel behind.
    EXPECT_EQ(h.engine().findAll("SharePanel").size(), 1u);
    EXPECT_NE(panel.folderButton(), nullptr);
}

TEST(ShrinkPicture, AveragesWholeBlocksDownToTheSide) {
    auto p = picture(4, 2, 0);
    // Left 2x2 block: 0, 100, 200, 100 in red.
    p->rgba[0] = 0;
    // A row is 4 pixels of 4 bytes, so offsets 0 and 4 lie in the first row and 16 and 20 right
    // below them. The block averages (0 + 100 + 200 + 100) / 4 = 100.
    p->rgba[4] = 100;
    p->rgba[16] = 200;
    p->rgba[20] = 100;
    std::shared_ptr<const PixelImage> s = shrinkPicture(p, 2);
    ASSERT_EQ(s->width, 2);
    ASSERT_EQ(s->height, 1);
    EXPECT_EQ(s->rgba[0], 100);
    // Compares pointers: a picture that already fits is handed back itself, not as a copy.
    EXPECT_EQ(shrinkPicture(p, 4), p) << "small enough already";
    EXPECT_EQ(shrinkPicture(nullptr, 4), nullptr);
}

}  // namespace
}  // namespace tvk
