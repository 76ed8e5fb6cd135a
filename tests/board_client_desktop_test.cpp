// The bot plays through --board-url against a real tavrik-board on loopback: the runs it
// sends, those a launch without the board left queued among them, are proved by the service,
// the boards list exactly those, and the same replay sent again is still one entry.

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "game/player_settings.h"
#include "platform/core/stderr_log.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "replay/replay_library.h"
#include "services/board_client.h"
#include "support/board_service.h"

namespace tvk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using testing::BoardService;

json getJson(const BoardService& board, const std::string& path) {
    auto res = board.client().Get(path);
    return res && res->status == 200 ? json::parse(res->body, nullptr, false) : json();
}

TEST(BoardOnline, TheBotsBestRunsAreProvedAndListedOnce) {
    char pattern[] = "/tmp/tavrik-board-client-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    fs::permissions(dir, fs::perms::all);  // the service may run as another user
    {
        BoardService board(dir);
        ASSERT_TRUE(board.up()) << "tavrik-board did not start";
        const fs::path prefs = dir / "prefs.sqlite";
        auto play = [&](const std::string& url, const char* runs) {
            const std::string cmd = std::string("'") + TAVRIK_BINARY +
                                    "' --headless --autoplay --runs " + runs +
                                    " --seed 1 --board-url " + url + " --prefs '" + prefs.string() +
                                    "' >/dev/null 2>&1";
            return std::system(cmd.c_str());
        };
        // A launch that cannot reach the board keeps its best runs queued; the next launch
        // sends them all at once, with its own.
        ASSERT_EQ(play("http://127.0.0.1:" + std::to_string(testing::closedPort()), "3"), 0);
        ASSERT_EQ(play(board.url(), "2"), 0);

        StderrLog log("test", LogVerbosity::quiet);
        std::string why;
        auto store = SqlitePrefsStore::open(prefs.string(), log, &why);
        ASSERT_TRUE(store) << why;
        ReplayLibrary library(*store);
        std::optional<ReplaySummary> best = library.bestRun();
        ASSERT_TRUE(best);
        const std::string player = store->getString(BoardClient::kPlayerKey);
        const std::string token = store->getString(BoardClient::kTokenKey);
        ASSERT_FALSE(player.empty());
        EXPECT_EQ(store->getString(BoardClient::kQueueKey), "[]") << "all sent and answered";

        // One player: one entry, the best run the device kept.
        json page = getJson(board, "/api/boards/alltime?limit=100");
        ASSERT_TRUE(page.is_object()) << "no board";
        EXPECT_EQ(page["total"], 1);
        ASSERT_EQ(page["entries"].size(), 1u);
        EXPECT_EQ(page["entries"][0]["player"], player);
        EXPECT_EQ(page["entries"][0]["score"], best->score);

        // The same replay again: the same run, still one entry.
        const std::string bytes = library.bytes(best->id);
        httplib::Headers auth{{"Authorization", "Bearer " + token}};
        auto again = board.client().Post("/api/runs", auth, bytes, "application/octet-stream");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 202);
        EXPECT_EQ(json::parse(again->body)["id"], page["entries"][0]["run"]);

        // A replay changed by one byte is refused and never listed.
        std::string tampered = bytes;
        tampered[tampered.size() / 2] ^= 0x20;
        auto forged = board.client().Post("/api/runs", auth, tampered, "application/octet-stream");
        ASSERT_TRUE(forged);
        ASSERT_EQ(forged->status, 202);
        const std::string forgedId = json::parse(forged->body)["id"];
        json status;
        for (int i = 0; i < 200; ++i) {
            status = getJson(board, "/api/runs/" + forgedId);
            if (status.value("status", "") != "queued") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(status.value("status", ""), "rejected");
        page = getJson(board, "/api/boards/alltime?limit=100");
        EXPECT_EQ(page["total"], 1);
    }
    fs::remove_all(dir);
}

// A name changed after registering reaches the board: the next launch renames the player
// there, and the board lists the run under the new name.
TEST(BoardOnline, ANameChangedInTheSettingsIsTheOneTheBoardLists) {
    char pattern[] = "/tmp/tavrik-board-rename-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    fs::permissions(dir, fs::perms::all);  // the service may run as another user
    {
        BoardService board(dir);
        ASSERT_TRUE(board.up()) << "tavrik-board did not start";
        const fs::path prefs = dir / "prefs.sqlite";
        auto play = [&] {
            const std::string cmd = std::string("'") + TAVRIK_BINARY +
                                    "' --headless --autoplay --runs 1 --seed 1 --board-url " +
                                    board.url() + " --prefs '" + prefs.string() +
                                    "' >/dev/null 2>&1";
            return std::system(cmd.c_str());
        };
        auto listedName = [&] {
            json page = getJson(board, "/api/boards/alltime?limit=100");
            return page.is_object() && page["entries"].size() == 1
                       ? page["entries"][0].value("name", "")
                       : std::string("(no single entry)");
        };
        ASSERT_EQ(play(), 0);
        StderrLog log("test", LogVerbosity::quiet);
        std::string first;
        {
            auto store = SqlitePrefsStore::open(prefs.string(), log);
            ASSERT_TRUE(store);
            first = player_settings::playerName(*store);
            player_settings::setPlayerName(*store, "R\u00e9na 2");
        }
        EXPECT_EQ(listedName(), first.empty() ? "Player" : first);
        // The same game again: nothing new to send but the name.
        ASSERT_EQ(play(), 0);
        EXPECT_EQ(listedName(), "R\u00e9na 2");
        auto store = SqlitePrefsStore::open(prefs.string(), log);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getString(BoardClient::kNameKey), "R\u00e9na 2");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tvk
