// The board screen's online tabs against a real tavrik-board on loopback: a run the bot sent
// is listed as the player's, with its rank, and its WATCH brings the very replay the device
// recorded.

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/stderr_log.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "platform/services/curl_http_client.h"
#include "platform/ui/widgets.h"
#include "replay/replay_library.h"
#include "scene/game_scene.h"
#include "services/board_client.h"
#include "support/board_service.h"
#include "support/harness.h"
#include "support/scripted_board.h"
#include "ui/board_gui.h"
#include "ui/gui_manager.h"

namespace tvk {
namespace {

namespace fs = std::filesystem;

using testing::BoardService;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs frames, giving the network a moment between them, until `done` or 5 s have passed.
bool stepUntil(testing::Harness& h, const std::function<bool()>& done) {
    const double until = steadySeconds() + 5;
    while (!done() && steadySeconds() < until) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

TEST(OnlineBoardReal, TheBotsRunIsListedAsThePlayersAndWatchBringsItsReplay) {
    char pattern[] = "/tmp/tavrik-online-board-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    fs::permissions(dir, fs::perms::all);  // the service may run as another user
    {
        BoardService service(dir);
        ASSERT_TRUE(service.up()) << "tavrik-board did not start";
        // The bot's launch sends its best run and waits until the board has proved it.
        const fs::path prefsFile = dir / "prefs.sqlite";
        const std::string cmd = std::string("'") + TAVRIK_BINARY +
                                "' --headless --autoplay --runs 1 --seed 3 --board-url " +
                                service.url() + " --prefs '" + prefsFile.string() +
                                "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        StderrLog log("test", LogVerbosity::quiet);
        std::string why;
        auto saved = SqlitePrefsStore::open(prefsFile.string(), log, &why);
        ASSERT_TRUE(saved) << why;
        std::optional<ReplaySummary> best = ReplayLibrary(*saved).bestRun();
        ASSERT_TRUE(best);

        // The same player on this device's board screen.
        testing::Harness h;
        for (std::string_view key : {BoardClient::kPlayerKey, BoardClient::kTokenKey})
            h.prefs().setString(key, saved->getString(key));
        ReplayLibrary library(h.prefs());
        CurlHttpClient http;
        BoardClient client(service.url(), http, h.prefs(), library, steadySeconds);
        testing::RecordingViewer viewer;
        h.engine().services().provide<HttpClient>(&http);
        h.engine().services().provide<BoardClient>(&client);
        h.engine().services().provide<ReplayViewing>(&viewer);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        BoardGUI& board = *GUIManager::instance->boardGUI;
        GUIManager::instance->ShowBoardGUI();
        board.OnOnlineAllTimeClick();
        EXPECT_TRUE(stepUntil(h, [&] { return board.online() != BoardGUI::Online::loading; }));
        ASSERT_EQ(board.online(), BoardGUI::Online::shown);
        ASSERT_EQ(board.onlineRows().size(), 1u);
        EXPECT_TRUE(board.onlineRows()[0].mine);
        EXPECT_EQ(board.onlineRows()[0].score, best->score);
        EXPECT_EQ(board.standingText->text, "You are #1 of 1");

        board.rows[0].watchButton->click();
        EXPECT_TRUE(stepUntil(h, [&] { return !viewer.watched.empty(); }));
        ASSERT_EQ(viewer.watched.size(), 1u);
        // The very replay the device kept.
        EXPECT_EQ(encodeReplay(viewer.watched[0]), ReplayLibrary(*saved).bytes(best->id));

        // No daily run was sent: today's board is empty.
        board.OnOnlineTodayClick();
        EXPECT_TRUE(stepUntil(h, [&] { return board.online() != BoardGUI::Online::loading; }));
        EXPECT_EQ(board.online(), BoardGUI::Online::shown);
        EXPECT_EQ(board.emptyText->text, "No runs on this board yet.");

        h.engine().services().provide<ReplayViewing>(nullptr);
        h.engine().services().provide<BoardClient>(nullptr);
        h.engine().services().provide<HttpClient>(h.rt.http.get());
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tvk
