// Every text of every screen and of the house ads fits in all eleven languages, in landscape and
// portrait: inside its rectangle and the window, button captions clear of their button's edges, the
// lines of one text block (the tutorial's steps, a row of buttons) at one size, and no text shrunk
// past legibility.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/house_ad_art.h"
#include "game/player_settings.h"
#include "game/score_handler.h"
#include "house/house_ads_client.h"
#include "house/house_video_client.h"
#include "platform/core/localization.h"
#include "platform/engine/game_object.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/font_library.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/widgets.h"
#include "replay/replay.h"
#include "scene/game_scene.h"
#include "scene/scene_settings.h"
#include "services/ad_networks.h"
#include "services/video_reward_ads.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "support/harness.h"
#include "support/screens.h"
#include "support/scripted_board.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/replay_viewer_gui.h"
#include "ui/settings_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {
namespace {

struct Placed {
    TextLabel* label;
    UiRect rect;
    UiRect parent;
    bool caption;  // the text of a button
    float scale;
};

class Collect final : public UiVisitor {
  public:
    std::vector<Placed> labels;
    void visit(const UiElement& e) override {
        rects_[e.object] = e.rect;
        auto* t = e.object->getComponent<TextLabel>();
        if (!t || !t->enabled() || t->text.empty()) return;
        GameObject* parent = e.object->parent();
        bool caption = parent && parent->getComponent<Button>();
        labels.push_back({t, e.rect, caption ? rects_[parent] : e.rect, caption, e.scale});
    }

  private:
    std::map<GameObject*, UiRect> rects_;
};

// Every text on screen now, in each shape, fits: see the file's head.
void expectTextsFit(testing::Harness& h, UiRenderer& ui, const std::string& shown) {
    UiDrawList list;
    std::vector<Canvas*> scratch;
    const std::string& language = h.engine().services().deviceLanguage;
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{1600, 600}, std::pair{720, 1280},
                          std::pair{915, 412}, std::pair{412, 915}}) {
        ui.buildUiDrawList(h.engine(), w, hgt, list);
        Collect c;
        walkUi(h.engine(), w, hgt, scratch, c);
        std::map<std::string, std::vector<int>> groups;
        for (const Placed& p : c.labels) {
            const LabelLayout& l = p.label->layout;
            std::string what = language + ", " + shown + ", " + std::to_string(w) + "x" +
                               std::to_string(hgt) + ", \"" + p.label->text + "\"";
            ASSERT_FALSE(l.quads.empty()) << what;
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const GlyphQuad& q : l.quads) {
                x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0);
                x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
            }
            x0 += p.rect.x0, x1 += p.rect.x0, y0 += p.rect.y0, y1 += p.rect.y0;
            // Inside its rectangle (glyph ink may reach a pixel out) and the window.
            EXPECT_GE(x0, p.rect.x0 - 2) << what;
            EXPECT_LE(x1, p.rect.x1 + 2) << what;
            EXPECT_GE(y0, p.rect.y0 - 2) << what;
            EXPECT_LE(y1, p.rect.y1 + 2) << what;
            EXPECT_GE(x0, 0) << what;
            EXPECT_LE(x1, float(w)) << what;
            EXPECT_GE(y0, 0) << what;
            EXPECT_LE(y1, float(hgt)) << what;
            // A caption keeps a margin of a fifth of the button's height from its sides and
            // a tenth from its top and bottom.
            if (p.caption) {
                float mx = 0.2f * p.parent.height(), my = 0.1f * p.parent.height();
                EXPECT_GE(x0, p.parent.x0 + mx - 1) << what;
                EXPECT_LE(x1, p.parent.x1 - mx + 1) << what;
                EXPECT_GE(y0, p.parent.y0 + my - 1) << what;
                EXPECT_LE(y1, p.parent.y1 - my + 1) << what;
            }
            // Never shrunk to less than half the size the screen asks for.
            int asked = std::max(1, int(std::lround(p.label->fontSize * p.scale)));
            EXPECT_GE(l.drawnPixelSize * 2, asked)
                << what << ": " << l.drawnPixelSize << " of " << asked;
            // One text block, one size: the lines of one name (the tutorial's steps), and
            // the captions of a row of like buttons.
            std::string block =
                p.caption ? "captions at " + std::to_string(int(p.parent.y0 + 0.5f)) + ", height " +
                                std::to_string(int(p.parent.height() + 0.5f))
                          : p.label->gameObject().name();
            groups[block].push_back(l.drawnPixelSize);
        }
        for (const auto& [group, sizes] : groups) {
            EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()),
                      *std::max_element(sizes.begin(), sizes.end()))
                << language << ", " << shown << ", " << w << "x" << hgt << ", " << group;
        }
    }
}

FontLibrary& fonts() {
    static FontLibrary library;
    return library;
}

class TextFit : public ::testing::TestWithParam<const char*> {};

TEST_P(TextFit, EveryScreenFitsInLandscapeAndPortrait) {
    ASSERT_TRUE(fonts().available());
    testing::Harness h;
    h.rt.engine.services().deviceLanguage = GetParam();
    // As the window builds it: the pop-up stands over the ball, on a part of its own.
    SceneSettings settings;
    settings.feel = true;
    h.load(kGameSceneName, gameSceneBuilder(settings));
    h.step(60);
    GUIManager* gui = GUIManager::instance.get();
    GameObject* screens[] = {
        &gui->mainMenuGUI->gameObject(),       &gui->inGameGUI->gameObject(),
        &gui->pauseGUI->gameObject(),          &gui->tutorialGUI->gameObject(),
        &gui->gameOverGUI->gameObject(),       &gui->oneMoreChanceGUI->gameObject(),
        &IncreaseText::instance->gameObject(), &gui->settingsGUI->gameObject()};
    gui->mainMenuGUI->startDailyRun = [] {};
    gui->mainMenuGUI->watchBestRun = [] {};
    gui->mainMenuGUI->hasBestRun = [] { return true; };
    UiRenderer ui(fonts());
    for (GameObject* screen : screens) {
        testing::showOnlyScreen(screen);
        if (screen == &IncreaseText::instance->gameObject())
            IncreaseText::instance->ActivateEffect(4);
        // Long numbers where the screens show numbers.
        h.step(40);
        expectTextsFit(h, ui, screen->name());
    }
    // The widest names the board takes fit the settings card's field (a wide character of the
    // game's own texts, which every build's fonts carry).
    for (const char* name :
         {"WWWWWWWWWWWWWWWW",
          "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
          "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
          "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"}) {
        testing::showOnlyScreen(nullptr);
        player_settings::setPlayerName(h.prefs(), name);
        testing::showOnlyScreen(&gui->settingsGUI->gameObject());
        h.step(2);
        expectTextsFit(h, ui, std::string("settings with the name ") + name);
    }

    // The game over of a new best that can be watched, and the board full, then empty.
    gui->gameOverGUI->watchThisRun = [] {};
    gui->gameOverGUI->canWatchThisRun = [] { return true; };
    ScoreHandler::instance->score = 1;
    testing::showOnlyScreen(&gui->gameOverGUI->gameObject());
    h.step(40);
    expectTextsFit(h, ui, "game over, a new best");
    testing::showOnlyScreen(nullptr);
    BoardEntry longest{"2027-12-31", 1234567, 1234567, "r"};
    gui->boardGUI->entries = [&](BoardGUI::Tab) { return std::vector<BoardEntry>(7, longest); };
    gui->ShowBoardGUI();
    h.step(2);
    expectTextsFit(h, ui, "board");
    gui->boardGUI->entries = [](BoardGUI::Tab) { return std::vector<BoardEntry>{}; };
    for (auto tab : {&BoardGUI::OnAllTimeClick, &BoardGUI::OnTodayClick}) {
        (gui->boardGUI.get()->*tab)();
        h.step(2);
        expectTextsFit(h, ui, "board, empty");
    }
    gui->boardGUI->OnBackButtonClick();
    Replay other;
    other.gameVersion = "99.99.99-longest+build";
    const Localization& loc = *h.engine().services().localization;
    for (std::string refusal :
         {std::string(), replayRefusal(other, loc.text("replay.otherversion"))}) {
        gui->replayViewerGUI->Activate(refusal);
        for (int i = 0; i < 3; ++i) {
            gui->replayViewerGUI->OnSpeedButtonClick();
            h.step(2);
            expectTextsFit(h, ui, "replay viewer");
        }
    }
}

// The shop with each design's name and the in-use mark, and every notice line with each of
// the texts it can tell.
TEST_P(TextFit, TheShopNamesAndTheNoticesFit) {
    ASSERT_TRUE(fonts().available());
    testing::Harness h;
    h.rt.engine.services().deviceLanguage = GetParam();
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    UiRenderer ui(fonts());
    Localization& loc = *h.engine().services().localization;
    testing::showOnlyScreen(nullptr);
    GUIManager::instance->ShowShopGUI();
    ShopGUI& shop = *ShopGUI::instance;
    const auto& items = ShopHandler::instance->shopItems;
    for (size_t i = 0; i < items.size(); ++i) {
        ShopHandler::instance->selectedItem = items[i];
        ShopHandler::instance->shopItemToUse = items[i];
        h.step();
        expectTextsFit(h, ui, "shop, " + items[i]->gameObject().name());
    }
    std::string points(loc.text("notice.points"));
    shop.notice->show(points.replace(points.find("{n}"), 3, "1300"));
    h.step();
    expectTextsFit(h, ui, "shop notice");
    shop.OnBackButtonClick();

    struct Line {
        GameObject* screen;
        NoticeLine* notice;
        std::vector<const char*> keys;
    };
    GameOverGUI& over = *GUIManager::instance->gameOverGUI;
    GameObject& menu = GUIManager::instance->mainMenuGUI->gameObject();
    for (const Line& line :
         {Line{&over.gameObject(),
               over.notice.get(),
               {"notice.novideo", "notice.videofailed", "notice.videoskipped",
                "notice.boardoffline", "gameover.rank.today", "gameover.rank.alltime"}},
          Line{&menu,
               menu.findChild("Notice")->getComponent<NoticeLine>(),
               {"notice.openfailed"}}}) {
        testing::showOnlyScreen(line.screen);
        h.step(40);
        for (const char* key : line.keys) {
            std::string text(loc.text(key));
            // A rank as long as a large board's.
            if (size_t at = text.find("{n}"); at != std::string::npos)
                text.replace(at, 3, "123456");
            line.notice->show(text);
            h.step();
            expectTextsFit(h, ui, key);
        }
    }
}

// The board's online tabs: the widest rows a large board has on each page, the player's rank,
// every line a tab shows in the place of its rows, and the notice of a replay's fetch.
TEST_P(TextFit, TheOnlineBoardFits) {
    ASSERT_TRUE(fonts().available());
    testing::Harness h;
    h.rt.engine.services().deviceLanguage = GetParam();
    testing::ScriptedBoard online(h);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    testing::showOnlyScreen(nullptr);
    UiRenderer ui(fonts());
    BoardGUI& board = *GUIManager::instance->boardGUI;
    GUIManager::instance->ShowBoardGUI();
    board.OnOnlineAllTimeClick();
    h.step();
    expectTextsFit(h, ui, "online board, loading");
    online.answerWidest();
    h.step(2);
    ASSERT_EQ(board.online(), BoardGUI::Online::shown);
    for (int page = 0; page < board.pageCount(); ++page) {
        expectTextsFit(h, ui, "online board, page " + std::to_string(page + 1));
        board.OnNextPageClick();
        h.step();
    }
    board.rows[0].watchButton->click();
    h.step();
    ASSERT_TRUE(board.notice->showing());
    expectTextsFit(h, ui, "online board, fetching a replay");
    online.http->answer(404, {});
    h.step();
    expectTextsFit(h, ui, "online board, no replay");
    // The lines in the place of the rows, on the day's tab.
    for (long status : {0L, 404L, 200L}) {
        board.OnOnlineTodayClick();
        nlohmann::json none = {{"entries", nlohmann::json::array()}, {"total", 0}};
        online.http->answer(status, none);
        online.http->answer(status, none);
        h.step();
        expectTextsFit(h, ui, "online board, answered " + std::to_string(status));
    }
    board.OnBackButtonClick();
}

// The window's house ads and video, alone on screen, at each of their moments.
TEST_P(TextFit, TheHouseAdsFitInLandscapeAndPortrait) {
    ASSERT_TRUE(fonts().available());
    testing::Harness h;
    h.rt.engine.services().deviceLanguage = GetParam();
    HouseAdsClient ads(h.engine(), SimulatedAdsConfig{}, houseAdsLook());
    SimulatedVideoConfig videoConfig;
    HouseVideoClient video(h.engine(), videoConfig, houseVideoLook());
    video.failure = 0;
    video.preload(SceneSettings{}.rewardVideoId);
    h.engine().services().provide<AdsClient>(&ads);
    h.engine().services().provide<VideoClient>(&video);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    testing::showOnlyScreen(nullptr);
    UiRenderer ui(fonts());
    AdNetworks::instance->ShowBanner();
    h.step(2);
    ASSERT_TRUE(ads.bannerOnScreen());
    expectTextsFit(h, ui, "banner");
    AdNetworks::instance->HideBanner();
    AdNetworks::instance->ShowInterstitialOnButtonClick();
    h.step();
    ASSERT_TRUE(ads.interstitialOnScreen());
    expectTextsFit(h, ui, "card with its countdown");
    // The texts are the language's own, from the game's tables.
    Localization& loc = *h.engine().services().localization;
    GameObject* card = h.find(kHouseInterstitialName);
    ASSERT_NE(card, nullptr);
    std::vector<std::string> texts;
    std::function<void(GameObject*)> gather = [&](GameObject* o) {
        if (auto* t = o->getComponent<TextLabel>()) texts.push_back(t->text);
        for (GameObject* c : o->children())
            gather(c);
    };
    gather(card);
    EXPECT_THAT(texts, ::testing::Contains(std::string(loc.text("ads.title"))));
    EXPECT_THAT(texts, ::testing::Contains(std::string(loc.text("ads.close"))));
    std::string countdown = std::string(loc.text("ads.closein"));
    EXPECT_THAT(texts, ::testing::Contains(countdown.replace(countdown.find("{n}"), 3, "2")));
    if (std::string_view(GetParam()) != "English") {
        EXPECT_NE(loc.text("ads.title"), "New ring designs");
    }
    // Every character of the ads' texts is in the fonts.
    for (const char* key : {"ads.banner", "ads.title", "ads.text", "ads.close", "ads.closein",
                            "ads.badge", "video.rewardin", "video.loading"}) {
        EXPECT_TRUE(fonts().missingGlyphs(loc.text(key)).empty()) << GetParam() << ": " << key;
    }
    h.step(125);
    expectTextsFit(h, ui, "card with its close button");
    ads.closeInterstitial();
    h.step(2);
    VideoRewardAds::instance->ShowRewardedAd([](ShowResult) {});
    h.step();
    ASSERT_TRUE(video.playing());
    expectTextsFit(h, ui, "video loading");
    h.step(60);
    expectTextsFit(h, ui, "video with its countdown");
    h.engine().shutdown();
    h.engine().services().provide<AdsClient>(nullptr);
    h.engine().services().provide<VideoClient>(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         ::testing::Values("English", "German", "Spanish", "French", "Italian",
                                           "Japanese", "Portuguese", "Russian", "Turkish",
                                           "Vietnamese", "ChineseSimplified"));

}  // namespace
}  // namespace tvk
