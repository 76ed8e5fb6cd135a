// Every screen in the window of a desktop held either way and of a phone held either way: each
// button large enough for a finger and apart from its neighbours, the texts large enough to
// read, nothing of a screen over another part of it, and nothing out of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/house_ad_art.h"
#include "game/score_handler.h"
#include "house/house_ads_client.h"
#include "house/house_video_client.h"
#include "platform/engine/game_object.h"
#include "platform/services/card_dialogs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/font_library.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/widgets.h"
#include "scene/game_scene.h"
#include "scene/scene_settings.h"
#include "services/ad_networks.h"
#include "services/rate_card.h"
#include "services/video_reward_ads.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "support/harness.h"
#include "support/screens.h"
#include "support/scripted_board.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/replay_viewer_gui.h"
#include "ui/settings_gui.h"
#include "ui/share_panel.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

// A phone's window counts in pixels of 160 dpi, where 48 of them are about 7 mm: a fingertip.
constexpr float kMinTarget = 48;
constexpr float kMinGap = 8;
// What a desktop window's texts are drawn at, at least.
constexpr int kMinDesktopText = 18;

struct Shape {
    int w, h;
    bool phone;
};
constexpr Shape kShapes[] = {
    {1280, 720, false}, {915, 412, true}, {412, 915, true}, {720, 1280, false}};

struct Part {
    enum Kind { Button, Text, Icon } kind;
    std::string name;
    GameObject* object;
    const Canvas* canvas;
    UiRect rect;  // a button's or a picture's rectangle, a text's ink
    int textSize = 0;
};

bool inside(const GameObject* o, const GameObject* ancestor) {
    for (const GameObject* p = o; p; p = p->parent()) {
        if (p == ancestor) return true;
    }
    return false;
}

// What a player reads or presses: buttons, texts (as drawn) and the small pictures beside
// them. Plates, backdrops and the video's moving picture are the background.
class Gather final : public UiVisitor {
  public:
    Gather(int w, int h) : w_(float(w)), h_(float(h)) {}
    std::vector<Part> parts;

    void visit(const UiElement& e) override {
        GameObject* o = e.object;
        if (o == &e.canvas->gameObject()) return;
        for (const GameObject* p = o; p; p = p->parent()) {
            if (p->name() == "Scene") return;
        }
        std::string name = e.canvas->gameObject().name() + "/" + o->name();
        if (o->parent() && o->parent() != &e.canvas->gameObject())
            name = e.canvas->gameObject().name() + "/" + o->parent()->name() + "/" + o->name();
        UiRect r = e.transform.apply(e.rect);
        if (auto* b = o->getComponent<tvk::Button>(); b && b->enabled())
            parts.push_back({Part::Button, name, o, e.canvas, r});
        auto* t = o->getComponent<TextLabel>();
        if (t && t->enabled() && !t->text.empty() && !t->layout.quads.empty()) {
            UiRect ink{1e9f, 1e9f, -1e9f, -1e9f};
            for (const GlyphQuad& q : t->layout.quads) {
                ink.x0 = std::min(ink.x0, q.x0), ink.y0 = std::min(ink.y0, q.y0);
                ink.x1 = std::max(ink.x1, q.x1), ink.y1 = std::max(ink.y1, q.y1);
            }
            ink = {ink.x0 + e.rect.x0, ink.y0 + e.rect.y0, ink.x1 + e.rect.x0, ink.y1 + e.rect.y0};
            parts.push_back({Part::Text, name + " \"" + t->text + "\"", o, e.canvas,
                             e.transform.apply(ink), t->layout.drawnPixelSize});
        }
        auto* i = o->getComponent<Image>();
        if (i && i->enabled() && i->sprite && r.width() < w_ / 2 && r.height() < h_ / 2 &&
            !o->getComponent<tvk::Button>())
            parts.push_back({Part::Icon, name, o, e.canvas, r});
    }

  private:
    float w_, h_;
};

std::string describe(const UiRect& r) {
    return "(" + std::to_string(int(r.x0)) + "," + std::to_string(int(r.y0)) + ")-(" +
           std::to_string(int(r.x1)) + "," + std::to_string(int(r.y1)) + ")";
}

// How far apart two rectangles are; negative when they overlap.
float gap(const UiRect& a, const UiRect& b) {
    return std::max({b.x0 - a.x1, a.x0 - b.x1, b.y0 - a.y1, a.y0 - b.y1});
}

FontLibrary& fonts() {
    static FontLibrary library;
    return library;
}

class ScreenLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fonts().available());
        AdNetworks::interstitialCounter = 0;
        ads = std::make_unique<HouseAdsClient>(h.engine(), SimulatedAdsConfig{}, houseAdsLook());
        video = std::make_unique<HouseVideoClient>(h.engine(), SimulatedVideoConfig{},
                                                   houseVideoLook());
        video->failure = 0;
        video->preload(SceneSettings{}.rewardVideoId);
        h.engine().services().provide<AdsClient>(ads.get());
        h.engine().services().provide<VideoClient>(video.get());
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        gui = GUIManager::instance.get();
    }
    void TearDown() override {
        h.engine().shutdown();
        h.engine().services().provide<AdsClient>(nullptr);
        h.engine().services().provide<VideoClient>(nullptr);
    }

    // Measures what is on screen now in every shape; `what` names it in the failures.
    void expectUsable(const std::string& what) {
        UiRenderer ui(fonts());
        UiDrawList list;
        std::vector<Canvas*> scratch;
        for (const Shape& s : kShapes) {
            ui.buildUiDrawList(h.engine(), s.w, s.h, list);
            Gather g(s.w, s.h);
            walkUi(h.engine(), s.w, s.h, scratch, g);
            std::string where = what + ", " + std::to_string(s.w) + "x" + std::to_string(s.h);
            EXPECT_FALSE(g.parts.empty()) << where;
            for (size_t i = 0; i < g.parts.size(); ++i) {
                const Part& a = g.parts[i];
                std::string at = where + ": " + a.name + " at " + describe(a.rect);
                EXPECT_GE(a.rect.x0, -0.5f) << at;
                EXPECT_GE(a.rect.y0, -0.5f) << at;
                EXPECT_LE(a.rect.x1, float(s.w) + 0.5f) << at;
                EXPECT_LE(a.rect.y1, float(s.h) + 0.5f) << at;
                if (a.kind == Part::Button) {
                    EXPECT_GE(a.rect.width(), kMinTarget) << at;
                    EXPECT_GE(a.rect.height(), kMinTarget) << at;
                }
                if (a.kind == Part::Text && !s.phone) {
                    EXPECT_GE(a.textSize, kMinDesktopText) << at;
                }
                for (size_t j = i + 1; j < g.parts.size(); ++j) {
                    const Part& b = g.parts[j];
                    if (a.canvas != b.canvas || inside(a.object, b.object) ||
                        inside(b.object, a.object))
                        continue;
                    bool buttons = a.kind == Part::Button && b.kind == Part::Button;
                    EXPECT_GE(gap(a.rect, b.rect), buttons ? kMinGap : 0)
                        << at << " and " << b.name << " at " << describe(b.rect);
                }
            }
        }
    }

    testing::Harness h;
    std::unique_ptr<HouseAdsClient> ads;
    std::unique_ptr<HouseVideoClient> video;
    GUIManager* gui = nullptr;
};

TEST_F(ScreenLayout, TheGamesScreens) {
    // Long numbers where the screens show numbers.
    h.prefs().setInt("HIGHSCORE", 123456);
    h.prefs().setInt("NUMBEROFGAMES", 98765);
    h.prefs().setInt("SPECIALPOINTS", 99999);
    // The day's corridor and a best run to watch.
    gui->mainMenuGUI->startDailyRun = [] {};
    gui->mainMenuGUI->watchBestRun = [] {};
    gui->mainMenuGUI->hasBestRun = [] { return true; };
    // The screens' parts pop in one after another; they are measured once all have.
    h.step(90);
    ASSERT_TRUE(gui->mainMenuGUI->bestRunButton->gameObject().activeInHierarchy());
    expectUsable("menu");
    gui->ShowSettingsGUI();
    h.step(2);
    expectUsable("settings over the menu");
    gui->OnEscapeKey();

    // The run's screens, with the banner up.
    gui->mainMenuGUI->OnPlayButtonClick();
    ASSERT_TRUE(h.stepUntil([&] { return ads->bannerOnScreen(); }, 10));
    h.step(30);
    expectUsable("in-game display with the banner");
    gui->pauseGUI->Activate();
    h.step(2);
    expectUsable("pause");
    gui->ShowSettingsGUI();
    h.step(2);
    expectUsable("settings over the pause");
    gui->OnEscapeKey();
    gui->pauseGUI->Deactivate(1);
    gui->tutorialGUI->Activate();
    h.step(2);
    expectUsable("tutorial");
    gui->tutorialGUI->Deactivate();
    AdNetworks::instance->HideBanner();
    h.step(2);

    for (GameObject* screen :
         {&gui->gameOverGUI->gameObject(), &gui->oneMoreChanceGUI->gameObject()}) {
        testing::showOnlyScreen(screen);
        h.step(90);
        expectUsable(screen->name());
    }
    // A run past its best, which this one can play again.
    gui->gameOverGUI->watchThisRun = [] {};
    gui->gameOverGUI->canWatchThisRun = [] { return true; };
    ScoreHandler::instance->score = 123457;
    testing::showOnlyScreen(&gui->gameOverGUI->gameObject());
    h.step(90);
    ASSERT_TRUE(gui->gameOverGUI->newBestText->gameObject().activeInHierarchy());
    ASSERT_TRUE(gui->gameOverGUI->watchButton->gameObject().activeInHierarchy());
    expectUsable("game over, a new best");

    // The board with a full page of long entries and more pages, then empty.
    BoardEntry longest{"2027-12-31", 1234567, 1234567, "r"};
    gui->boardGUI->entries = [&](BoardGUI::Tab) { return std::vector<BoardEntry>(12, longest); };
    testing::showOnlyScreen(nullptr);
    gui->ShowBoardGUI();
    h.step(30);
    expectUsable("board");
    gui->boardGUI->entries = [](BoardGUI::Tab) { return std::vector<BoardEntry>{}; };
    gui->boardGUI->OnAllTimeClick();
    h.step(2);
    expectUsable("board, empty");
    gui->boardGUI->OnBackButtonClick();

    // The online tabs, with a board and a viewer: the widest rows, then the line of a board
    // that cannot be reached, and the notice of a replay's fetch.
    {
        testing::ScriptedBoard online(h);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        gui = GUIManager::instance.get();
        testing::showOnlyScreen(nullptr);
        gui->ShowBoardGUI();
        gui->boardGUI->OnOnlineTodayClick();
        online.answerWidest();
        h.step(2);
        ASSERT_EQ(gui->boardGUI->online(), BoardGUI::Online::shown);
        ASSERT_TRUE(gui->boardGUI->rows[0].watchButton->gameObject().activeInHierarchy());
        expectUsable("online board");
        gui->boardGUI->OnNextPageClick();
        gui->boardGUI->OnNextPageClick();
        gui->boardGUI->rows[2].watchButton->click();
        h.step(2);
        expectUsable("online board, the player's rows, fetching a replay");
        gui->boardGUI->OnOnlineAllTimeClick();
        online.http->answer(0, {});
        h.step(2);
        expectUsable("online board, offline");
        gui->boardGUI->OnBackButtonClick();
        h.step();
    }

    // The viewer over a run, and the viewer of a replay of another version.
    gui->replayViewerGUI->Activate();
    h.step(2);
    expectUsable("replay viewer");
    gui->replayViewerGUI->Activate(
        "Recorded by another version of the game (9.9.9): it cannot be played here.");
    h.step(2);
    expectUsable("replay viewer, another version");
    gui->replayViewerGUI->OnBackButtonClick();

    // The shop with an owned design in the middle, then one for sale.
    testing::showOnlyScreen(nullptr);
    gui->ShowShopGUI();
    h.step(60);
    expectUsable("shop, an owned design");
    GameObject* row = h.find("ShopItemContainer");
    ASSERT_NE(row, nullptr);
    row->setPosition(row->position() - Vec3{1, 0, 0});
    h.step(90);
    ASSERT_TRUE(ShopHandler::instance->selectedItem);
    ASSERT_NE(ShopHandler::instance->selectedItem.get(), ShopHandler::instance->shopItems[0].get());
    expectUsable("shop, a design for sale");
}

TEST_F(ScreenLayout, TheCardsAndTheAds) {
    testing::showOnlyScreen(nullptr);
    {
        CardDialogs cards(h.engine(), nullptr);
        cards.showDialog(rateDialog(RateCard{}, {}), [](int) {});
        h.step(2);
        expectUsable("rate card");
    }
    {
        CardDialogs cards(h.engine(), nullptr);
        cards.showMessage("Thank you!", "Your reward is waiting in the shop.");
        h.step(2);
        expectUsable("message card");
    }
    {
        SharePanel panel(h.engine(), &h.urls(), nullptr);
        auto picture = std::make_shared<PixelImage>();
        picture->width = 1280;
        picture->height = 720;
        picture->rgba.assign(size_t(1280) * 720 * 4, 128);
        panel.show({true, "Pictures/Tavrik/tavrik-20250101-120000.png", ""}, picture, "text");
        h.step(2);
        expectUsable("share panel");
    }

    AdNetworks::instance->ShowBanner();
    h.step(2);
    ASSERT_TRUE(ads->bannerOnScreen());
    expectUsable("banner");
    AdNetworks::instance->HideBanner();
    AdNetworks::instance->ShowInterstitialOnButtonClick();
    h.step();
    ASSERT_TRUE(ads->interstitialOnScreen());
    expectUsable("interstitial with its countdown");
    h.step(125);
    expectUsable("interstitial with its close button");
    ads->closeInterstitial();
    h.step(2);
    VideoRewardAds::instance->ShowRewardedAd([](ShowResult) {});
    h.step();
    ASSERT_TRUE(video->playing());
    expectUsable("video loading");
    h.step(60);
    expectUsable("video with its countdown");
}

}  // namespace
}  // namespace tvk
