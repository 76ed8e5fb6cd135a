// The best to beat, in the corridor and on the game-over screen, and the device's board: its
// tabs, pages, WATCH and the way back to the screen it opened over.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/player_settings.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "platform/ui/focus.h"
#include "platform/ui/widgets.h"
#include "replay/replay_library.h"
#include "replay/run_streams.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/main_menu_gui.h"
#include "world/best_marker.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {
namespace {

class BestAndBoard : public ::testing::Test {
  protected:
    void loadWithBest(int best) {
        h.prefs().setInt("HIGHSCORE", best);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        gui = GUIManager::instance.get();
    }
    // Plays one run with the bot, lets the ball fall, and waits for the game-over screen.
    void playARun() {
        gui->mainMenuGUI->OnPlayButtonClick();
        AutoplayBot bot(h.engine(), h.pointer());
        for (int i = 0; i < 60 * 4; ++i) {
            bot.act();
            h.step();
        }
        h.pointer().release();
        ASSERT_TRUE(h.stepUntil([] {
            return TavrikGameManager::instance->gameState == TavrikGameManager::GameState::gameover;
        }));
        h.step(2);
    }
    bool shown(const Ref<TextLabel>& label) { return label->gameObject().activeInHierarchy(); }

    testing::Harness h;
    GUIManager* gui = nullptr;
};

TEST_F(BestAndBoard, TheMarkerStandsInTheGapOfItsColumnAtTheBest) {
    loadWithBest(30);
    BestMarker& marker = *BestMarker::instance;
    ASSERT_TRUE(marker.post->enabled());
    Vec3 at = marker.gameObject().position();
    EXPECT_FLOAT_EQ(at.x, 30.f * 6);
    // Between the floor's top and the ceiling's bottom of the column it stands in.
    bool found = false;
    for (const Ref<WorldTileBase>& tile : WorldTileSpawner::instance->tilesList) {
        GameObject* bottom = tile->bottom.get();
        GameObject* top = tile->top.get();
        if (std::abs(bottom->position().x - at.x) > 2) continue;
        found = true;
        EXPECT_GT(at.y, bottom->position().y + 0.5f * bottom->localScale().y);
        EXPECT_LT(at.y, top->position().y - 0.5f * top->localScale().y);
    }
    EXPECT_TRUE(found);
}

// As the corridor is recycled the post shows once its column is built, stays while that
// column stands and goes with it, wherever a search of the whole corridor would put it.
TEST_F(BestAndBoard, TheMarkerFollowsTheColumnsAsTheCorridorIsRecycled) {
    loadWithBest(1);
    WorldTileSpawner& spawner = *WorldTileSpawner::instance;
    BestMarker& marker = *BestMarker::instance;
    // Just beyond the corridor as built, then in its middle.
    for (int ahead : {10, -spawner.tilesInWorld / 2}) {
        float x =
            spawner.tilesList.back()->gameObject().position().x + float(ahead) * spawner.tileXScale;
        // On a column: the distance is the ball's x over 6, the columns stand 4 apart.
        marker.bestToBeat = 2 * int(x / 12);
        const float at = float(marker.bestToBeat) * 6;
        int shownFrames = 0;
        for (int i = 0; i < spawner.tilesInWorld + 20; ++i) {
            spawner.Recycle();
            h.step();
            const WorldTileBase* column = nullptr;
            for (const Ref<WorldTileBase>& tile : spawner.tilesList) {
                GameObject* bottom = tile->bottom.get();
                if (std::abs(bottom->position().x - at) <= 0.5f * bottom->localScale().x) {
                    column = tile.get();
                    break;
                }
            }
            ASSERT_EQ(marker.post->enabled(), column != nullptr) << x << " after " << i;
            if (!column) continue;
            ++shownFrames;
            EXPECT_FLOAT_EQ(marker.gameObject().position().y,
                            column->bottom->position().y + spawner.distBetweenTiles * 0.5f);
        }
        // Shown for a while and gone again with its column.
        EXPECT_GT(shownFrames, 10) << x;
        EXPECT_LT(shownFrames, spawner.tilesInWorld + 20) << x;
    }
}

TEST_F(BestAndBoard, NoMarkerWithoutABestOrBeyondTheBuiltCorridor) {
    for (int best : {0, 1000000}) {
        loadWithBest(best);
        h.step(2);
        EXPECT_FALSE(BestMarker::instance->post->enabled()) << best;
    }
}

// The run is compared with the best it set out to beat, not with the best it has just set.
TEST_F(BestAndBoard, NewBestShowsInThePlaceOfTheScoreCaptionOnlyWhenTheRunBeatsTheBest) {
    struct Case {
        int best;
        bool newBest;
    };
    for (Case c : {Case{0, true}, Case{1000000, false}}) {
        loadWithBest(c.best);
        playARun();
        ASSERT_GT(ScoreHandler::instance->score, 0);
        GameOverGUI& over = *gui->gameOverGUI;
        EXPECT_EQ(shown(over.newBestText), c.newBest) << c.best;
        EXPECT_EQ(shown(over.scoreCaption), !c.newBest) << c.best;
        EXPECT_EQ(BestMarker::instance->bestToBeat, c.best);
    }
}

TEST_F(BestAndBoard, LeaderboardOpensTheBoardOverTheGameOverScreenAndBackLeadsThere) {
    loadWithBest(0);
    std::vector<BoardEntry> today, allTime;
    for (int i = 0; i < 7; ++i)
        allTime.push_back(
            {"2027-01-0" + std::to_string(i + 1), 700 - i, 710 - i, "a" + std::to_string(i)});
    today.push_back({"2027-01-03", 42, 43, "t0"});
    int reads = 0;
    BoardGUI& board = *gui->boardGUI;
    board.entries = [&](BoardGUI::Tab tab) {
        ++reads;
        return tab == BoardGUI::Tab::today ? today : allTime;
    };
    std::vector<std::string> watched;
    board.watch = [&](const BoardEntry& e) { watched.push_back(e.replay); };
    h.prefs().setString(std::string(player_settings::kPlayerNameKey), "Ada");

    gui->ShowGameOverGUI();
    h.step();
    gui->gameOverGUI->OnLeaderboardButtonClick();
    h.step();
    ASSERT_TRUE(board.gameObject().activeInHierarchy());
    EXPECT_TRUE(gui->gameOverGUI->gameObject().activeInHierarchy());
    EXPECT_EQ(board.playerNameText->text, "Ada");
    // TODAY first: one row, one page, no page buttons.
    EXPECT_EQ(board.tab(), BoardGUI::Tab::today);
    EXPECT_TRUE(board.rows[0].root->activeSelf());
    EXPECT_FALSE(board.rows[1].root->activeSelf());
    EXPECT_EQ(board.rows[0].distanceText->text, "42");
    EXPECT_EQ(board.rows[0].scoreText->text, "43");
    EXPECT_FALSE(board.nextButton->gameObject().activeSelf());
    EXPECT_FALSE(board.emptyText->gameObject().activeSelf());

    // ALL TIME: seven runs on two pages; the second page's second row is the seventh run.
    board.OnAllTimeClick();
    EXPECT_EQ(board.pageCount(), 2);
    EXPECT_TRUE(board.nextButton->gameObject().activeSelf());
    EXPECT_TRUE(board.previousButton->looksDisabled);
    board.OnNextPageClick();
    board.OnNextPageClick();  // no third page
    EXPECT_EQ(board.page(), 1);
    EXPECT_TRUE(board.rows[1].root->activeSelf());
    EXPECT_FALSE(board.rows[2].root->activeSelf());
    EXPECT_EQ(board.rows[1].dateText->text, "2027-01-07");
    board.rows[1].watchButton->click();
    board.OnWatchClick(2);  // an empty row plays nothing
    EXPECT_EQ(watched, (std::vector<std::string>{"a6"}));
    int readsBefore = reads;
    board.OnPreviousPageClick();
    EXPECT_EQ(reads, readsBefore);  // turning a page reads nothing anew
    EXPECT_EQ(board.rows[0].dateText->text, "2027-01-01");

    // Nothing kept: the tab says so.
    allTime.clear();
    board.OnTodayClick();
    board.OnAllTimeClick();
    EXPECT_TRUE(board.emptyText->gameObject().activeSelf());
    EXPECT_EQ(board.emptyText->text, "No runs kept yet.");
    EXPECT_FALSE(board.rows[0].root->activeSelf());

    board.OnBackButtonClick();
    h.step();
    EXPECT_FALSE(board.gameObject().activeSelf());
    EXPECT_TRUE(gui->gameOverGUI->gameObject().activeInHierarchy());
}

// A player who never chose a name gets one drawn at the first opening, saved, and the same after.
TEST_F(BestAndBoard, TheBoardNamesAPlayerWithoutANameAndReadsTheRunsEachTimeItOpens) {
    loadWithBest(0);
    BoardGUI& board = *gui->boardGUI;
    int reads = 0;
    board.entries = [&](BoardGUI::Tab) {
        ++reads;
        return std::vector<BoardEntry>{};
    };
    ASSERT_TRUE(player_settings::playerName(h.prefs()).empty());
    std::string drawn;
    for (int open = 1; open <= 2; ++open) {
        gui->ShowBoardGUI();
        h.step();
        EXPECT_EQ(reads, open);
        if (open == 1) drawn = player_settings::playerName(h.prefs());
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(board.playerNameText->text, drawn);
        EXPECT_EQ(board.emptyText->text, "No attempt at today’s corridor yet.");
        board.OnBackButtonClick();
        h.step();
    }
}

TEST_F(BestAndBoard, TheMenusDailyAndBestRunShowOnlyWithSomethingToDo) {
    loadWithBest(0);
    MainMenuGUI& menu = *gui->mainMenuGUI;
    auto shownButton = [](const Ref<Button>& b) { return b->gameObject().activeInHierarchy(); };
    EXPECT_FALSE(shownButton(menu.dailyButton));
    EXPECT_FALSE(shownButton(menu.bestRunButton));
    int daily = 0, watched = 0;
    bool kept = false;
    menu.startDailyRun = [&] { ++daily; };
    menu.watchBestRun = [&] { ++watched; };
    menu.hasBestRun = [&] { return kept; };
    h.step();
    EXPECT_TRUE(shownButton(menu.dailyButton));
    EXPECT_FALSE(shownButton(menu.bestRunButton));  // nothing kept to watch yet
    kept = true;
    h.step();
    ASSERT_TRUE(shownButton(menu.bestRunButton));
    menu.dailyButton->click();
    menu.bestRunButton->click();
    EXPECT_EQ(daily, 1);
    EXPECT_EQ(watched, 1);
}

// By keyboard or pad: over the game-over screen the board's buttons alone are reachable,
// every one of them, and Escape's way back closes it.
TEST_F(BestAndBoard, TheBoardIsPlayedByTheFocusAlone) {
    loadWithBest(0);
    BoardGUI& board = *gui->boardGUI;
    board.entries = [](BoardGUI::Tab) {
        return std::vector<BoardEntry>(7, {"2030-01-01", 1, 1, "x"});
    };
    board.watch = [](const BoardEntry&) {};
    gui->ShowGameOverGUI();
    gui->ShowBoardGUI();
    h.step(2);
    // Those shown: the tabs, the five rows' WATCH, the two pages' buttons and BACK.
    std::set<Button*> shown;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (!o->activeSelf()) return;
        if (Button* b = o->getComponent<Button>()) shown.insert(b);
        for (GameObject* child : o->children())
            walk(child);
    };
    walk(&board.gameObject());
    ASSERT_EQ(shown.size(), 2u + 5u + 2u + 1u);
    FocusNavigator nav;
    std::set<Button*> seen;
    // Down and up each column, then across and down again.
    for (FocusMove across : {FocusMove::Left, FocusMove::Right, FocusMove::Right}) {
        for (FocusMove m : {across, across, across}) {
            nav.refresh(h.engine(), 720, 1280);
            nav.move(m);
            if (nav.focused()) seen.insert(nav.focused());
        }
        for (FocusMove along : {FocusMove::Down, FocusMove::Up}) {
            for (int i = 0; i < 10; ++i) {
                nav.refresh(h.engine(), 720, 1280);
                nav.move(along);
                if (nav.focused()) seen.insert(nav.focused());
            }
        }
    }
    for (Button* b : shown)
        EXPECT_TRUE(seen.count(b))
            << b->gameObject().name() << " in " << b->gameObject().parent()->name();
    EXPECT_TRUE(nav.cancel());
    h.step();
    EXPECT_FALSE(board.gameObject().activeSelf());
    EXPECT_TRUE(gui->gameOverGUI->gameObject().activeSelf());
}

// The runs this device keeps, on the board and in the day's corridor.
TEST(KeptRuns, DailyPlaysTheDaysCorridorWhoseBestIsTheOneToBeatAndTheBoardListsTheKeptRuns) {
    testing::Harness h;
    h.clock().setUtcSeconds(1894276800);  // 2030-01-10, noon
    auto keep = [&](RunMode mode, const char* date, int distance) {
        Replay r;
        r.mode = mode;
        r.date = date;
        r.result.distance = r.result.score = distance;
        r.recordedAt = 1894276800 - 86400 * (mode == RunMode::daily && date[9] != '0');
        ReplayLibrary(h.prefs()).keep(r);
    };
    keep(RunMode::daily, "2030-01-10", 25);
    keep(RunMode::daily, "2030-01-10", 40);
    keep(RunMode::daily, "2030-01-09", 70);
    keep(RunMode::normal, "", 90);
    h.prefs().setInt("HIGHSCORE", 90);
    RunStreams runs(1, h.random());
    h.engine().services().provide<RunStreams>(&runs);
    h.load(kGameSceneName, [&](Engine& e) {
        runs.beginRun(h.clock().utcSeconds());
        buildGameScene(e);
    });
    h.step(2);
    GUIManager* gui = GUIManager::instance.get();
    EXPECT_EQ(BestMarker::instance->bestToBeat, 90);

    // The board: today's attempts, the best first; all time by score.
    BoardGUI& board = *gui->boardGUI;
    gui->ShowBoardGUI();
    h.step();
    auto distances = [&] {
        std::vector<int> out;
        for (const BoardEntry& e : board.shown())
            out.push_back(e.distance);
        return out;
    };
    EXPECT_EQ(distances(), (std::vector<int>{40, 25}));
    EXPECT_EQ(board.shown()[0].date, "2030-01-10");
    board.OnAllTimeClick();
    EXPECT_EQ(distances(), (std::vector<int>{90, 70, 40, 25}));
    EXPECT_EQ(board.shown()[0].date, "2030-01-10");  // a run of its own: the day it ended
    EXPECT_EQ(board.shown()[1].date, "2030-01-09");
    board.OnBackButtonClick();

    // DAILY: a fresh load on the day's corridor, the run under way, the day's best to beat.
    MainMenuGUI& menu = *gui->mainMenuGUI;
    h.step();
    ASSERT_TRUE(menu.dailyButton->gameObject().activeInHierarchy());
    menu.OnDailyButtonClick();
    h.step(3);
    EXPECT_EQ(runs.runMode(), RunMode::daily);
    EXPECT_EQ(runs.runDate(), "2030-01-10");
    EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
    EXPECT_EQ(BestMarker::instance->bestToBeat, 40);

    // PLAY from the menu leaves the day's corridor for one of its own.
    h.engine().reloadScene();
    h.step(2);
    ASSERT_EQ(runs.runMode(), RunMode::daily);
    GUIManager::instance->mainMenuGUI->OnPlayButtonClick();
    h.step(3);
    EXPECT_EQ(runs.runMode(), RunMode::normal);
    EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
    EXPECT_EQ(BestMarker::instance->bestToBeat, 90);

    // A launch on the day's corridor throughout (--daily): PLAY stays on it.
    runs.playDaily();
    h.engine().reloadScene();
    h.step(2);
    GUIManager::instance->mainMenuGUI->OnPlayButtonClick();
    h.step(3);
    EXPECT_EQ(runs.runMode(), RunMode::daily);
    EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
    h.engine().shutdown();
    h.engine().services().provide<RunStreams>(nullptr);
}

}  // namespace
}  // namespace tvk
