// The board screen's online tabs against a scripted board: what they ask, the rows and the
// player's rank they show, what they say while waiting or when the board fails, and WATCH,
// which fetches a row's replay for the viewer.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/focus.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"
#include "replay/replay.h"
#include "replay/replay_library.h"
#include "replay/replay_viewing.h"
#include "scene/game_scene.h"
#include "services/board_client.h"
#include "support/harness.h"
#include "support/scripted_board.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"

namespace tvk {
namespace {

using nlohmann::json;

constexpr int64_t kNoon = 1798977600;  // 2027-01-03, 12:00 UTC
const std::string kToday = "2027-01-03";

json entry(int rank, const std::string& player, const std::string& name, int score) {
    return testing::ScriptedBoard::entry(rank, player, name, score);
}

// Ranks `from` to `to`, player "p<rank>" named "Name <rank>", scores falling with the rank.
json ranks(int from, int to, int total, int mine = 0) {
    json entries = json::array();
    for (int r = from; r <= to; ++r) {
        std::string player = r == mine ? "me" : "p" + std::to_string(r);
        entries.push_back(entry(r, player, "Name " + std::to_string(r), 10000 - r));
    }
    return {{"entries", entries}, {"total", total}};
}

class OnlineBoard : public ::testing::Test {
  protected:
    void SetUp() override {
        h.clock().setUtcSeconds(kNoon);
        online = std::make_unique<testing::ScriptedBoard>(h);
        http = online->http;
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        board = GUIManager::instance->boardGUI.get();
        ASSERT_NE(board, nullptr);
        GUIManager::instance->ShowBoardGUI();
        h.step();
    }

    // The URLs asked since `from`.
    std::vector<std::string> asked(size_t from = 0) const {
        std::vector<std::string> out;
        for (size_t i = from; i < http->requests.size(); ++i)
            out.push_back(http->requests[i].url);
        return out;
    }
    std::vector<int> shownRanks() const {
        std::vector<int> out;
        for (const BoardGUI::Row& row : board->rows)
            if (row.root->activeSelf()) out.push_back(std::stoi(row.rankText->text));
        return out;
    }
    bool shown(const Ref<TextLabel>& label) const {
        return label->gameObject().activeInHierarchy();
    }
    // Opens ONLINE TODAY and answers its two questions.
    void listToday(const json& top, const json& around) {
        board->OnOnlineTodayClick();
        http->answer(200, top);
        http->answer(200, around);
        h.step(2);
        ASSERT_EQ(board->online(), BoardGUI::Online::shown);
    }

    testing::Harness h;
    std::unique_ptr<testing::ScriptedBoard> online;
    testing::ScriptedHttp* http = nullptr;
    BoardGUI* board = nullptr;
};

TEST_F(OnlineBoard, ATabListsTheTopTenAndTheFiveAroundThePlayerWithItsRank) {
    board->OnOnlineTodayClick();
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "http://board.test/api/boards/daily/" + kToday + "?limit=10",
                           "http://board.test/api/boards/daily/" + kToday + "?limit=5&around=me"}));
    // Waiting: the line says so, and no rows, header or rank show.
    h.step();
    EXPECT_EQ(board->emptyText->text, "Loading…");
    EXPECT_TRUE(shown(board->emptyText));
    EXPECT_FALSE(board->rows[0].root->activeSelf());
    EXPECT_FALSE(board->onlineHeader->activeSelf());
    EXPECT_FALSE(shown(board->standingText));

    http->answer(200, ranks(1, 10, 1234));
    h.step();
    EXPECT_EQ(board->online(), BoardGUI::Online::loading) << "the rows show once both came";
    http->answer(200, ranks(55, 59, 1234, 57));
    h.step();
    ASSERT_EQ(board->online(), BoardGUI::Online::shown);
    EXPECT_FALSE(shown(board->emptyText));
    EXPECT_EQ(board->standingText->text, "You are #57 of 1234");
    EXPECT_TRUE(shown(board->standingText));
    EXPECT_TRUE(board->onlineHeader->activeSelf());
    EXPECT_FALSE(board->header->activeSelf());
    // Fifteen rows on three pages; the third holds the rows around the player, theirs marked.
    EXPECT_EQ(board->pageCount(), 3);
    EXPECT_EQ(shownRanks(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(board->rows[0].nameText->text, "Name 1");
    EXPECT_EQ(board->rows[0].scoreText->text, "9999");
    EXPECT_FALSE(board->rows[0].dateText->gameObject().activeSelf());
    board->OnNextPageClick();
    board->OnNextPageClick();
    EXPECT_EQ(shownRanks(), (std::vector<int>{55, 56, 57, 58, 59}));
    for (int k = 0; k < BoardGUI::kRowsPerPage; ++k) {
        Rgba fill = board->rows[size_t(k)].root->getComponent<Image>()->color;
        Rgba expected = k == 2 ? board->myRowColor : board->rowColor;
        EXPECT_EQ(fill.r, expected.r) << k;
        EXPECT_EQ(fill.b, expected.b) << k;
    }
    EXPECT_EQ(http->requests.size(), 2u) << "turning pages asks nothing";

    // Near the top, the rows around the player are partly the top's: each rank once.
    listToday(ranks(1, 10, 12, 9), ranks(7, 11, 12, 9));
    std::vector<int> all;
    for (const OnlineRow& r : board->onlineRows())
        all.push_back(r.rank);
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(board->myRank(), 9);
    EXPECT_EQ(board->standingText->text, "You are #9 of 12");

    // Not on the board: the top alone, and the line says so.
    listToday(ranks(1, 3, 3), ranks(1, 0, 3));
    EXPECT_EQ(board->pageCount(), 1);
    EXPECT_EQ(board->standingText->text, "No run of yours on this board yet.");
    // An empty board.
    listToday(ranks(1, 0, 0), ranks(1, 0, 0));
    EXPECT_TRUE(shown(board->emptyText));
    EXPECT_EQ(board->emptyText->text, "No runs on this board yet.");

    // ALL TIME asks the all-time board, anew each time it is opened.
    size_t before = http->requests.size();
    board->OnOnlineAllTimeClick();
    board->OnTodayClick();
    board->OnOnlineAllTimeClick();
    EXPECT_EQ(asked(before),
              (std::vector<std::string>{"http://board.test/api/boards/alltime?limit=10",
                                        "http://board.test/api/boards/alltime?limit=5&around=me",
                                        "http://board.test/api/boards/alltime?limit=10",
                                        "http://board.test/api/boards/alltime?limit=5&around=me"}));
}

TEST_F(OnlineBoard, APlayerTheBoardDoesNotKnowYetIsShownTheTopAlone) {
    h.prefs().deleteKey(std::string(BoardClient::kPlayerKey));
    board->OnOnlineAllTimeClick();
    EXPECT_EQ(asked(), (std::vector<std::string>{"http://board.test/api/boards/alltime?limit=10"}));
    http->answer(200, ranks(1, 2, 2));
    h.step();
    EXPECT_EQ(board->online(), BoardGUI::Online::shown);
    EXPECT_EQ(shownRanks(), (std::vector<int>{1, 2}));
    EXPECT_EQ(board->standingText->text, "No run of yours on this board yet.");
}

// Each way the board can fail has its line, whichever of the two answers fails; an answer to
// an earlier opening is dropped, and the device's tabs are untouched by it.
TEST_F(OnlineBoard, AFailingBoardSaysSoAndLateAnswersAreDropped) {
    struct Case {
        long status;
        std::string body;
        bool aroundFails;
        const char* line;
    };
    const std::string offline = "The online board is offline";
    const std::string refused = "The online board answered with an error";
    for (const Case& c : {Case{0, "", false, offline.c_str()}, Case{503, "", true, offline.c_str()},
                          Case{404, "", false, refused.c_str()},
                          Case{200, "<html>not a board</html>", true, refused.c_str()},
                          Case{200, "{\"entries\":7}", false, refused.c_str()}}) {
        board->OnOnlineTodayClick();
        if (c.aroundFails) http->answer(200, ranks(1, 10, 20));
        http->answerBytes(c.status, c.body);
        while (http->open())
            http->answer(200, ranks(1, 5, 20, 3));
        h.step();
        EXPECT_NE(board->online(), BoardGUI::Online::shown) << c.status << " " << c.body;
        EXPECT_EQ(board->emptyText->text, c.line) << c.status << " " << c.body;
        EXPECT_TRUE(shown(board->emptyText));
        EXPECT_FALSE(board->rows[0].root->activeSelf());
        EXPECT_FALSE(shown(board->standingText));
        EXPECT_FALSE(board->nextButton->gameObject().activeSelf());
    }

    // Left for ALL TIME before the board answered: its answer shows nowhere.
    board->entries = [](BoardGUI::Tab) {
        return std::vector<BoardEntry>{{"2027-01-02", 5, 6, "kept"}};
    };
    board->OnOnlineTodayClick();
    board->OnAllTimeClick();
    http->answer(200, ranks(1, 10, 20));
    http->answer(200, ranks(1, 5, 20, 3));
    h.step();
    EXPECT_EQ(board->tab(), BoardGUI::Tab::allTime);
    EXPECT_EQ(board->rows[0].dateText->text, "2027-01-02");
    EXPECT_TRUE(board->rows[0].dateText->gameObject().activeSelf());
    EXPECT_FALSE(board->rows[1].root->activeSelf());
    EXPECT_FALSE(shown(board->standingText));
    // Left for the other online tab: the first tab's answers are not taken for its.
    board->OnOnlineTodayClick();
    board->OnOnlineAllTimeClick();
    http->answer(200, ranks(1, 10, 20));  // the day's
    http->answer(200, ranks(1, 5, 20, 3));
    h.step();
    EXPECT_EQ(board->online(), BoardGUI::Online::loading);
    http->answer(200, ranks(1, 1, 1, 1));  // all time's
    http->answer(200, ranks(1, 1, 1, 1));
    h.step();
    EXPECT_EQ(shownRanks(), (std::vector<int>{1}));
    EXPECT_EQ(board->standingText->text, "You are #1 of 1");
    // Closed while waiting: the same.
    board->OnOnlineTodayClick();
    board->OnBackButtonClick();
    h.step();
    http->answer(200, ranks(1, 10, 20));
    http->answer(200, ranks(1, 5, 20, 3));
    h.step();
    EXPECT_NE(board->online(), BoardGUI::Online::shown);
}

TEST_F(OnlineBoard, WatchFetchesTheRowsReplayAndPlaysItOrSaysItCouldNot) {
    listToday(ranks(1, 10, 30), ranks(20, 24, 30, 22));
    NoticeLine& notice = *board->notice;
    for (const BoardGUI::Row& row : board->rows)
        EXPECT_TRUE(row.watchButton->gameObject().activeSelf());

    // A fetch that fails, then bytes that are no replay: said on the line, the board stays.
    for (auto [status, bytes] : {std::pair<long, std::string>{404, ""}, {200, "not a replay"}}) {
        size_t before = http->requests.size();
        board->rows[1].watchButton->click();
        ASSERT_EQ(asked(before),
                  (std::vector<std::string>{"http://board.test/api/runs/run2/replay"}));
        h.step();
        EXPECT_TRUE(notice.showing());
        EXPECT_EQ(notice.text(), "Loading…");
        EXPECT_FALSE(board->standing->activeSelf()) << "the notice takes the rank's place";
        http->answerBytes(status, bytes);
        h.step();
        EXPECT_EQ(notice.text(), "The replay could not be loaded") << status;
        EXPECT_TRUE(notice.showing());
        EXPECT_TRUE(online->viewer.watched.empty());
        EXPECT_TRUE(board->gameObject().activeSelf());
        EXPECT_FALSE(board->fetchingReplay());
    }

    // A replay that comes goes to the viewer as it was recorded; a second press meanwhile
    // asks nothing more.
    Replay run;
    run.gameVersion = "0.0.1-other";
    run.build = "browser";
    run.seed = 4242;
    run.result.score = 9998;
    board->OnNextPageClick();
    board->OnNextPageClick();
    size_t before = http->requests.size();
    board->rows[4].watchButton->click();
    board->rows[3].watchButton->click();
    ASSERT_EQ(asked(before), (std::vector<std::string>{"http://board.test/api/runs/run24/replay"}));
    http->answerBytes(200, encodeReplay(run));
    h.step();
    ASSERT_EQ(online->viewer.watched.size(), 1u);
    EXPECT_EQ(online->viewer.watched[0].seed, 4242u);
    EXPECT_EQ(online->viewer.watched[0].gameVersion, "0.0.1-other");
    EXPECT_FALSE(notice.showing());

    // The board closed while the replay came: it is not played.
    board->rows[0].watchButton->click();
    board->OnBackButtonClick();
    h.step();
    http->answerBytes(200, encodeReplay(run));
    h.step();
    EXPECT_EQ(online->viewer.watched.size(), 1u);
}

// A name comes from outside: shown as text, never read for anything, cut to fit its column.
TEST(OnlineBoardNames, ANameIsShownAsTextOnlyAndCut) {
    struct Case {
        std::string sent, shown;
    };
    for (const Case& c : std::vector<Case>{
             {"Ana", "Ana"},
             {"<b>{n}</b> %s", "<b>{n}</b> %s"},
             {"Zo\xc3\xab \xe5\x90\x8d", "Zo\xc3\xab \xe5\x90\x8d"},
             {"two\nlines\r\t\x1b[31m", "twolines[31m"},
             // Direction overrides, zero-width and invisible marks.
             {"\xe2\x80\xae"
              "evil\xe2\x80\x8b\xef\xbb\xbf\xe2\x81\xa6x",
              "evilx"},
             {"bad\xff\xfe", "bad\xef\xbf\xbd\xef\xbf\xbd"},
             {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
             {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNO\xe2\x80\xa6"},
             {"\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
              "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
              "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d",
              "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
              "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
              "\xe5\x90\x8d\xe2\x80\xa6"},
         })
        EXPECT_EQ(shownBoardName(c.sent), c.shown) << c.sent;
}

// A name, and the rank line, are put on screen as sent: a name shaped like the line's own
// placeholders changes nothing of it.
TEST_F(OnlineBoard, ANameOnARowIsItsOwnText) {
    json top = ranks(1, 2, 2, 2);
    top["entries"][0]["name"] = "{total}\n\xe2\x80\xae{n}";
    top["entries"][1]["name"] = "";
    listToday(top, top);
    EXPECT_EQ(board->rows[0].nameText->text, "{total}{n}");
    EXPECT_EQ(board->rows[1].nameText->text, "Player") << "a row without a name";
    EXPECT_EQ(board->standingText->text, "You are #2 of 2");
}

// Without an online board the device's tabs alone are offered.
TEST(OnlineBoardAbsent, WithoutABoardItsTabsAreNotOffered) {
    testing::Harness h;
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    BoardGUI& board = *GUIManager::instance->boardGUI;
    GUIManager::instance->ShowBoardGUI();
    h.step();
    EXPECT_TRUE(board.todayButton->gameObject().activeSelf());
    EXPECT_FALSE(board.onlineTodayButton->gameObject().activeSelf());
    EXPECT_FALSE(board.onlineAllTimeButton->gameObject().activeSelf());
}

// By keyboard or pad every button of an online tab is reached, as on the device's.
TEST_F(OnlineBoard, TheOnlineTabIsPlayedByTheFocusAlone) {
    GUIManager::instance->ShowGameOverGUI();
    GUIManager::instance->ShowBoardGUI();
    listToday(ranks(1, 10, 30), ranks(20, 24, 30, 22));
    std::set<Button*> shownButtons;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (!o->activeSelf()) return;
        if (Button* b = o->getComponent<Button>()) shownButtons.insert(b);
        for (GameObject* child : o->children())
            walk(child);
    };
    walk(&board->gameObject());
    // Four tabs, five WATCH, the two page buttons and BACK.
    ASSERT_EQ(shownButtons.size(), 4u + 5u + 2u + 1u);
    // Every button the arrows lead to from any reached one, from none focused on.
    for (auto [w, hgt] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
        auto reached = [&, w = w, hgt = hgt](const std::vector<FocusMove>& path) {
            FocusNavigator nav;
            for (FocusMove m : path) {
                nav.refresh(h.engine(), w, hgt);
                nav.move(m);
            }
            return nav.focused();
        };
        std::map<Button*, std::vector<FocusMove>> seen;
        std::vector<std::vector<FocusMove>> paths{{}};
        for (size_t i = 0; i < paths.size(); ++i) {
            for (FocusMove m :
                 {FocusMove::Left, FocusMove::Right, FocusMove::Up, FocusMove::Down}) {
                std::vector<FocusMove> path = paths[i];
                path.push_back(m);
                Button* b = reached(path);
                if (b && seen.emplace(b, path).second) paths.push_back(path);
            }
        }
        for (Button* b : shownButtons)
            EXPECT_TRUE(seen.count(b)) << w << "x" << hgt << ": " << b->gameObject().name()
                                       << " in " << b->gameObject().parent()->name();
        EXPECT_EQ(seen.size(), shownButtons.size()) << "nothing else reached";
    }
}

}  // namespace
}  // namespace tvk
