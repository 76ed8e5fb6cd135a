// The screens shown during a run keep every button, label and panel clear of the banner,
// wherever it is and whatever the window's shape.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/house_ad_art.h"
#include "game/tavrik_game_manager.h"
#include "house/house_ads_client.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "scene/game_scene.h"
#include "services/ad_networks.h"
#include "support/harness.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/pause_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

struct Drawn {
    std::string name;
    UiRect rect;
};

// The banner's strip, and what the game's screens draw that a player reads or presses.
class Collect final : public UiVisitor {
  public:
    std::vector<Drawn> game;
    UiRect strip;
    bool stripSeen = false;

    void visit(const UiElement& e) override {
        UiRect r = e.transform.apply(e.rect);
        if (e.canvas->gameObject().name() == kHouseBannerName) {
            if (e.object->name() == "Strip") strip = r, stripSeen = true;
            return;
        }
        // The dim backdrops of the pause and the tutorial may run under the banner.
        if (e.object == &e.canvas->gameObject() || e.object->name() == "Backdrop") return;
        auto* t = e.object->getComponent<TextLabel>();
        bool shows = (t && !t->text.empty()) || e.object->getComponent<Button>() ||
                     e.object->getComponent<Image>();
        if (shows) game.push_back({e.canvas->gameObject().name() + "/" + e.object->name(), r});
    }
};

bool overlap(const UiRect& a, const UiRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

class BannerLayout : public ::testing::TestWithParam<AdPosition> {
  protected:
    void SetUp() override {
        AdNetworks::interstitialCounter = 0;
        house = std::make_unique<HouseAdsClient>(h.engine(), SimulatedAdsConfig{}, houseAdsLook());
        h.engine().services().provide<AdsClient>(house.get());
    }
    void TearDown() override {
        h.engine().shutdown();
        h.engine().services().provide<AdsClient>(nullptr);
    }

    testing::Harness h;
    std::unique_ptr<HouseAdsClient> house;
};

TEST_P(BannerLayout, TheRunsScreensStayClearOfTheBannerInEveryShape) {
    SceneSettings settings;
    settings.bannersPosition = GetParam();
    settings.feel = true;  // as the window builds it: the pop-up stands over the ball
    h.load(kGameSceneName, gameSceneBuilder(settings));
    h.step(2);
    TavrikGameManager::instance->StartGame();
    ASSERT_TRUE(h.stepUntil([&] { return house->bannerOnScreen(); }, 10));
    h.step(30);
    GUIManager* gui = GUIManager::instance.get();
    IncreaseText::instance->ActivateEffect(4);
    h.step(6);
    // Each screen that can be up while the banner is, the display with its pop-up first.
    std::vector<std::vector<GameObject*>> shown = {
        {&gui->inGameGUI->gameObject(), &IncreaseText::instance->gameObject()},
        {&gui->inGameGUI->gameObject(), &gui->pauseGUI->gameObject()},
        {&gui->inGameGUI->gameObject(), &gui->tutorialGUI->gameObject()}};
    std::vector<Canvas*> scratch;
    for (const auto& screens : shown) {
        for (GameObject* o : {&gui->pauseGUI->gameObject(), &gui->tutorialGUI->gameObject()})
            o->setActive(false);
        for (GameObject* o : screens)
            o->setActive(true);
        for (auto [w, ht] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{1600, 600}}) {
            std::string where =
                std::to_string(w) + "x" + std::to_string(ht) + ", " + screens.back()->name();
            Collect c;
            walkUi(h.engine(), w, ht, scratch, c);
            ASSERT_TRUE(c.stripSeen) << where;
            // The strip is drawn where the client says it is, and that is where screens
            // keep clear of.
            AdArea area = house->bannerArea(w, ht);
            EXPECT_NEAR(c.strip.y0, area.y0, 1) << where;
            EXPECT_NEAR(c.strip.y1, area.y1, 1) << where;
            EXPECT_NEAR(c.strip.x0, area.x0, 1) << where;
            EXPECT_NEAR(c.strip.x1, area.x1, 1) << where;
            EXPECT_GT(c.strip.height(), 40) << where;
            EXPECT_GT(c.game.size(), 4u) << where;
            for (const Drawn& d : c.game) {
                EXPECT_FALSE(overlap(d.rect, c.strip))
                    << where << ": " << d.name << " at " << d.rect.y0 << ".." << d.rect.y1
                    << " under the banner at " << c.strip.y0 << ".." << c.strip.y1;
                EXPECT_GE(d.rect.y0, -1) << where << ": " << d.name;
                EXPECT_LE(d.rect.y1, float(ht) + 1) << where << ": " << d.name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, BannerLayout,
                         ::testing::Values(AdPosition::Bottom, AdPosition::Top,
                                           AdPosition::TopLeft));

TEST(BannerArea, AdaptsToTheWindowAndKeepsToItsCorner) {
    EXPECT_NEAR(adaptiveBannerHeight(1280, 720), 63.75f, 0.01f);
    EXPECT_NEAR(adaptiveBannerHeight(720, 1280), 113.3f, 0.1f);
    AdArea top = bannerAreaAt(AdPosition::Top, 720, 1280);
    EXPECT_FLOAT_EQ(top.y0, 0);
    EXPECT_FLOAT_EQ(top.x1, 720);
    AdArea corner = bannerAreaAt(AdPosition::BottomRight, 1000, 720);
    EXPECT_FLOAT_EQ(corner.x0, 400);
    EXPECT_FLOAT_EQ(corner.x1, 1000);
    EXPECT_FLOAT_EQ(corner.y1, 720);
}

}  // namespace
}  // namespace tvk
