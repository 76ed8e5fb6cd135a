// The game's side of the online board against a scripted HTTP client: what it sends, when,
// and what it keeps in the saved data so that nothing is lost between launches.

#include "services/board_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "game/player_settings.h"
#include "platform/core/memory_log.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/services/http_client.h"
#include "platform/ui/widgets.h"
#include "replay/replay.h"
#include "replay/replay_library.h"
#include "scene/game_scene.h"
#include "support/event_trace.h"
#include "support/harness.h"
#include "support/scripted_http.h"

namespace tvk {
namespace {

using nlohmann::json;

using testing::ScriptedHttp;

// Equal arguments give an equal replay, which lets a test compare a sent body with
// encodeReplay(runOf(50)). Each score has its own seed and time: 50 gives seed 351 and recordedAt
// 1700000050.
Replay runOf(int score, RunMode mode = RunMode::normal, const std::string& date = "") {
    Replay r;
    r.gameVersion = "test";
    r.build = "desktop";
    r.seed = uint64_t(score) * 7 + 1;
    r.mode = mode;
    r.date = date;
    r.result.score = score;
    r.result.distance = score;
    r.recordedAt = 1700000000 + score;
    return r;
}

const std::string kToken(64, 'a');

// One start of the game: a library and a board client over saved data that belongs to the caller.
// A second Launch on the same prefs finds what the first left there, as the next start of the game
// would. The client's clock captures this, so a Launch must not be copied or moved.
struct Launch {
    Launch(MemoryPrefsStore& prefs, ScriptedHttp& http, Log* log = nullptr)
        : library(prefs),
          board(
              "http://board.test/", http, prefs, library, [this] { return t; }, log) {}
    // A run ends: the board is offered it, then the library keeps it.
    void finish(const Replay& run) {
        // The offer comes first, while the library holds only earlier runs to compare with; kept
        // first, a new best would meet itself there.
        board.offer(run);
        library.keep(run);
    }
    void step(ScriptedHttp& http, double seconds = 0) {
        // Time moves first, then answers are delivered, then the client acts on both. The tests
        // give an answer one step to arrive and usually another before they look for the request
        // that follows.
        t += seconds;
        http.poll();
        board.poll();
    }
    // Declared before board, because members are built in this order and the client is handed the
    // library and a clock that reads t.
    double t = 0;
    ReplayLibrary library;
    BoardClient board;
};

class BoardClientTest : public ::testing::Test {
  protected:
    // Registers as the saved name would, answered by the board.
    void registerFirst(Launch& launch) {
        // Needs a Launch that has sent nothing on http and saved data without a player, since the
        // request must be the first and a registration. The id p1 and the token it returns appear
        // in later checks.
        launch.step(http);
        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_EQ(http.requests[0].url, "http://board.test/api/players");
        EXPECT_EQ(json::parse(http.requests[0].post.body), (json{{"name", "Ana"}}));
        http.answer(201, {{"id", "p1"}, {"token", kToken}});
        launch.step(http);
    }
    MemoryPrefsStore prefs;
    ScriptedHttp http;
    void SetUp() override { player_settings::setPlayerName(prefs, "Ana"); }
};

TEST_F(BoardClientTest, SendsEachNewBestWithTheTokenAndTellsItsRankOnce) {
    Launch launch(prefs, http);
    registerFirst(launch);
    EXPECT_EQ(launch.board.playerId(), "p1");
    EXPECT_EQ(http.open(), nullptr) << "nothing to send yet";

    launch.finish(runOf(50));
    launch.step(http);
    ScriptedHttp::Request* sent = http.open();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->url, "http://board.test/api/runs");
    ASSERT_EQ(sent->post.headers.size(), 1u);
    EXPECT_EQ(sent->post.headers[0].value, "Bearer " + kToken);
    EXPECT_EQ(sent->post.body, encodeReplay(runOf(50)));
    http.answer(202, {{"id", "r1"}, {"status", "queued"}});
    launch.step(http);

    // Asked after until proved, a second apart.
    launch.step(http);
    ASSERT_NE(http.open(), nullptr);
    EXPECT_EQ(http.open()->url, "http://board.test/api/runs/r1");
    http.answer(200, {{"status", "queued"}});
    launch.step(http);
    // 0.5 and 0.6 seconds add up to 1.1, just past the one-second pause between questions.
    launch.step(http, 0.5);
    EXPECT_EQ(http.open(), nullptr) << "asked again too soon";
    launch.step(http, 0.6);
    ASSERT_NE(http.open(), nullptr);
    http.answer(200, {{"status", "verified"}, {"ranks", {{"alltime", 12}}}});
    launch.step(http);
    std::optional<BoardRank> rank = launch.board.takeRank();
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->rank, 12);
    EXPECT_FALSE(rank->today);
    EXPECT_FALSE(launch.board.takeRank());
    EXPECT_TRUE(launch.board.idle());
    launch.finish(runOf(30));  // not a best: stays local
    launch.step(http, 10);
    EXPECT_TRUE(launch.board.idle());
    // Registration, run and two status questions make four; the 30 added none, even 10 seconds
    // later.
    EXPECT_EQ(http.requests.size(), 4u);
}

TEST_F(BoardClientTest, ADailyBestIsRankedOnItsDayEvenBelowTheAllTimeBest) {
    Launch launch(prefs, http);
    registerFirst(launch);
    // Kept without an offer: 100 becomes the all-time best but is not itself sent.
    launch.library.keep(runOf(100));
    launch.finish(runOf(40, RunMode::daily, "2027-01-03"));
    launch.step(http);
    http.answer(202, {{"id", "r9"}});
    launch.step(http);
    launch.step(http);
    EXPECT_EQ(http.open()->url, "http://board.test/api/runs/r9");
    // With both ranks in the answer, the one for the day is told: 2 with today set, not 30.
    http.answer(200, {{"status", "verified"}, {"ranks", {{"alltime", 30}, {"daily", 2}}}});
    launch.step(http);
    std::optional<BoardRank> rank = launch.board.takeRank();
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->rank, 2);
    EXPECT_TRUE(rank->today);
    launch.finish(runOf(20, RunMode::daily, "2027-01-03"));  // below that day's best
    launch.step(http, 10);
    EXPECT_TRUE(launch.board.idle());
    EXPECT_EQ(http.requests.size(), 3u);
}

// A launch killed before its run reached the board: the next launch sends it, and one that
// was taken but not yet proved is asked after, not sent again.
TEST_F(BoardClientTest, WhatALaunchLeftQueuedIsSentByTheNext) {
    {
        // The block ends the first launch with run 10 taken as r10 and run 20 sent but unanswered.
        // Only the saved data passes to the second, which is why it gets an HTTP client of its
        // own.
        Launch first(prefs, http);
        registerFirst(first);
        first.finish(runOf(10));
        first.finish(runOf(20));
        first.step(http);
        http.answer(202, {{"id", "r10"}});
        first.step(http);
        first.step(http);  // the second is on its way when the launch ends
    }
    ScriptedHttp next;
    Launch second(prefs, next);
    second.step(next);
    ASSERT_EQ(next.requests.size(), 1u) << "registered once only";
    EXPECT_EQ(next.requests[0].url, "http://board.test/api/runs");
    // Run 20 never got an id, so it goes out again from its saved bytes, and unsent runs go before
    // questions about r10.
    EXPECT_EQ(next.requests[0].post.body, encodeReplay(runOf(20)));
    next.answer(202, {{"id", "r20"}});
    second.step(next);
    second.step(next);
    EXPECT_EQ(next.open()->url, "http://board.test/api/runs/r10");
    next.answer(200, {{"status", "rejected"}, {"reason", "not the same end"}});
    second.step(next);
    second.step(next);
    EXPECT_EQ(next.open()->url, "http://board.test/api/runs/r20");
    next.answer(200, {{"status", "verified"}, {"ranks", {{"alltime", 1}}}});
    second.step(next);
    EXPECT_TRUE(second.board.idle());
    EXPECT_FALSE(second.board.takeRank()) << "a rank of an earlier launch's run is no news";
    // Nothing of the queue is left in the saved data.
    EXPECT_EQ(prefs.getString(BoardClient::kQueueKey), "[]");
    // The two runs were saved under the numbers 0 and 1; their bytes have to go with the queue,
    // for a rejected run as for a verified one.
    EXPECT_FALSE(prefs.hasKey(std::string(BoardClient::kReplayKeyPrefix) + "0"));
    EXPECT_FALSE(prefs.hasKey(std::string(BoardClient::kReplayKeyPrefix) + "1"));
}

// No network: retried with a growing wait, said once, and the run kept until it goes.
TEST_F(BoardClientTest, WithoutTheBoardItRetriesLaterAndSaysSoOnce) {
    Launch launch(prefs, http);
    // There was no registration yet, so the request that fails and is repeated here is the
    // registration; the run waits behind it.
    launch.finish(runOf(5));
    double waits[] = {2, 4, 8, 16};
    for (double wait : waits) {
        launch.step(http);
        ASSERT_NE(http.open(), nullptr);
        http.answer(0, {});
        launch.step(http);
        // Each wait is tried from both sides: for the first, nothing at 1.9 seconds and a request
        // at 2. The waits double: 2, 4, 8, 16.
        launch.step(http, wait - 0.1);
        EXPECT_EQ(http.open(), nullptr) << "tried again before " << wait << " s";
        launch.step(http, 0.1);
    }
    EXPECT_TRUE(launch.board.takeOfflineNotice());
    EXPECT_FALSE(launch.board.takeOfflineNotice());
    EXPECT_FALSE(launch.board.idle());
    EXPECT_EQ(http.requests.size(), 5u);
    // The board is back: the registration, then the run.
    http.answer(201, {{"id", "p1"}, {"token", kToken}});
    launch.step(http);
    launch.step(http);
    EXPECT_EQ(http.open()->url, "http://board.test/api/runs");
    EXPECT_EQ(http.open()->post.body, encodeReplay(runOf(5)));
}

// What the board answers to a submission: each status leads where it should.
TEST_F(BoardClientTest, EachRefusalOfASubmissionEndsAsItShould) {
    struct Case {
        long status;
        bool kept;       // still queued
        bool registers;  // the next request registers again
    };
    // 401 means the board does not know the token, so the client registers again and keeps the
    // run. 413 and 400 judge the run itself, which would fare no better next time, so it is
    // dropped. 429 and 503 pass with time, so the run is kept and sent again.
    const Case cases[] = {
        {401, true, true},  {413, false, false}, {400, false, false},
        {429, true, false}, {503, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets saved data of its own, since a registration or queue left by the case
        // before would change the requests.
        MemoryPrefsStore store;
        ScriptedHttp net;
        Launch launch(store, net);
        launch.step(net);
        net.answer(201, {{"id", "p1"}, {"token", kToken}});
        launch.step(net);
        launch.finish(runOf(7));
        launch.step(net);
        net.answer(c.status, {});
        launch.step(net);
        // 400 seconds is longer than the waits these answers cause, so a kept run has led to a new
        // request by now.
        launch.step(net, 400);
        EXPECT_EQ(launch.board.idle(), !c.kept) << c.status;
        ScriptedHttp::Request* next = net.open();
        if (!c.kept) {
            EXPECT_EQ(next, nullptr) << c.status;
            continue;
        }
        ASSERT_NE(next, nullptr) << c.status;
        EXPECT_EQ(next->url,
                  c.registers ? "http://board.test/api/players" : "http://board.test/api/runs")
            << c.status;
    }
}

TEST_F(BoardClientTest, ANameTheBoardRefusesRegistersAsTheDefault) {
    player_settings::setPlayerName(prefs, "\u202e!!");
    Launch launch(prefs, http);
    launch.step(http);
    http.answer(400, {});
    // No time passes in these steps: unlike a lost connection, a refused name leads to the next
    // registration without a wait.
    launch.step(http);
    launch.step(http);
    ASSERT_NE(http.open(), nullptr);
    EXPECT_EQ(json::parse(http.open()->post.body), (json{{"name", "Player"}}));
    // Registered as the default, the refused name is not tried again as a rename.
    http.answer(201, {{"id", "p1"}, {"token", kToken}});
    launch.step(http);
    launch.step(http, 10);
    EXPECT_EQ(http.open(), nullptr);
    EXPECT_TRUE(launch.board.idle());
}

// A name changed in the settings reaches the board, retried like a run; one the board
// refuses is said once and not sent again until the name changes.
TEST_F(BoardClientTest, ANewNameIsSentOnceTheBoardTakesItAndARefusedOneIsNotRetried) {
    MemoryLog log;
    Launch launch(prefs, http, &log);
    registerFirst(launch);
    launch.step(http, 10);
    EXPECT_EQ(http.open(), nullptr) << "the board has the name already";
    EXPECT_TRUE(launch.board.idle());

    player_settings::setPlayerName(prefs, "Bea");
    EXPECT_FALSE(launch.board.idle()) << "a headless launch waits for the rename";
    launch.step(http);
    ScriptedHttp::Request* sent = http.open();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->method, "PATCH");
    EXPECT_EQ(sent->url, "http://board.test/api/players/me");
    EXPECT_EQ(json::parse(sent->post.body), (json{{"name", "Bea"}}));
    EXPECT_EQ(sent->post.contentType, "application/json");
    ASSERT_EQ(sent->post.headers.size(), 1u);
    EXPECT_EQ(sent->post.headers[0].value, "Bearer " + kToken);
    http.answer(503, {});
    launch.step(http);
    launch.step(http, 1.9);
    EXPECT_EQ(http.open(), nullptr) << "tried again before the wait";
    launch.step(http, 0.1);
    ASSERT_NE(http.open(), nullptr);
    EXPECT_EQ(http.open()->method, "PATCH");
    http.answer(200, {{"id", "p1"}, {"name", "Bea"}});
    launch.step(http);
    launch.step(http, 400);
    EXPECT_EQ(http.open(), nullptr);
    EXPECT_TRUE(launch.board.idle());

    // Refused: said once, and the runs still go.
    player_settings::setPlayerName(prefs, "Béa!");
    launch.step(http);
    // 400 is final for this name, unlike the 503 above. The client logs the board's reason and
    // leaves the way free for runs.
    http.answer(400, {{"reason", "a name has only letters, digits, spaces, - and _"}});
    launch.step(http);
    launch.finish(runOf(60));
    launch.step(http, 400);
    ASSERT_NE(http.open(), nullptr);
    EXPECT_EQ(http.open()->url, "http://board.test/api/runs");
    http.answer(202, {{"id", "r1"}});
    launch.step(http);
    launch.step(http);
    http.answer(200, {{"status", "verified"}, {"ranks", {{"alltime", 1}}}});
    launch.step(http, 400);
    EXPECT_EQ(http.open(), nullptr) << "the refused name is not sent again";
    EXPECT_TRUE(launch.board.idle());
    std::vector<std::string> refusals;
    for (const std::string& line : log.texts())
        if (line.find("refused") != std::string::npos) refusals.push_back(line);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("\"Béa!\""), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find("only letters"), std::string::npos) << refusals[0];

    // Nor by the next launch; a name changed again is.
    ScriptedHttp next;
    // The new client starts from the saved data, so the refusal must have been stored there for
    // this launch to stay quiet.
    Launch second(prefs, next);
    second.step(next, 10);
    EXPECT_EQ(next.open(), nullptr);
    player_settings::setPlayerName(prefs, "Cy");
    second.step(next);
    ASSERT_NE(next.open(), nullptr);
    EXPECT_EQ(json::parse(next.open()->post.body), (json{{"name", "Cy"}}));
    // A board that no longer knows the player: registered again, under the new name.
    next.answer(401, {{"reason", "the token is not known"}});
    // The 401 ends the rename: the registration carries the new name itself, so no PATCH follows
    // it.
    second.step(next);
    second.step(next);
    ASSERT_NE(next.open(), nullptr);
    EXPECT_EQ(next.open()->url, "http://board.test/api/players");
    EXPECT_EQ(json::parse(next.open()->post.body), (json{{"name", "Cy"}}));
    next.answer(201, {{"id", "p2"}, {"token", kToken}});
    second.step(next);
    second.step(next, 10);
    EXPECT_EQ(next.open(), nullptr);
    EXPECT_TRUE(second.board.idle());
}

// The pages the board screen shows: parsed, and nothing but ids and days in the paths.
TEST_F(BoardClientTest, PagesAreParsedAndOnlySafeIdsReachAPath) {
    Launch launch(prefs, http);
    registerFirst(launch);
    std::optional<OnlineBoardPage> page;
    // Asked for without a poll: the request is open at once, and around carries the id from the
    // registration. The callback runs when step delivers the answer, so page stays empty until
    // then.
    launch.board.fetchAround("2027-01-03", 11, [&](const OnlineBoardPage& p) { page = p; });
    EXPECT_EQ(http.open()->url, "http://board.test/api/boards/daily/2027-01-03?limit=11&around=p1");
    http.answer(200, {{"entries",
                       {{{"rank", 4},
                         {"player", "p1"},
                         {"name", "Ana"},
                         {"distance", 90},
                         {"score", 95},
                         {"run", "r4"},
                         {"date", "2027-01-03"}}}},
                      {"total", 40}});
    launch.step(http);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->ok);
    EXPECT_EQ(page->total, 40);
    ASSERT_EQ(page->entries.size(), 1u);
    EXPECT_EQ(page->entries[0].name, "Ana");
    EXPECT_EQ(page->entries[0].rank, 4);

    // None of these is alltime or a plain day. A request is still made, but the text must not pass
    // into its path; the search is for "?x" because a query of the client's own may follow.
    for (const std::string board : {"../players", "2027-01-03/../x", "alltime?x=1"}) {
        launch.board.fetchTop(board, 10, [](const OnlineBoardPage&) {});
        EXPECT_EQ(http.open()->url.find(".."), std::string::npos) << board;
        EXPECT_EQ(http.open()->url.find("?x"), std::string::npos) << board;
        http.answer(404, {});
    }
    std::optional<bool> watched;
    launch.board.fetchReplay("r4/../../players",
                             [&](bool ok, const std::string&) { watched = ok; });
    EXPECT_EQ(http.open()->url.find(".."), std::string::npos);
}

// The game-over screen tells the rank when it comes, and that the board is offline once.
TEST(BoardOnScreen, TheGameOverScreenTellsTheRankAndTheOfflineBoardOnce) {
    testing::Harness h;
    // The notice is translated, so the language fixes the texts compared below: "heute" is
    // "today".
    h.engine().services().deviceLanguage = "German";
    h.rt.http = std::make_unique<ScriptedHttp>();
    h.rt.wireServices();
    auto& http = static_cast<ScriptedHttp&>(*h.rt.http);
    ReplayLibrary library(h.prefs());
    // The client reads this clock, and h.step does not move it. Showing frames and letting a retry
    // fall due are thus separate.
    double t = 0;
    BoardClient board("http://board.test", http, h.prefs(), library, [&t] { return t; });
    h.engine().services().provide<BoardClient>(&board);
    h.load(kGameSceneName, buildGameScene);
    h.step();
    GameObject* screen = h.find("GameOverGUI");
    ASSERT_NE(screen, nullptr);
    screen->setActive(true);
    GameObject* notice = screen->findChild("Notice");
    ASSERT_NE(notice, nullptr);
    auto shown = [&] {
        // The label needs a frame to take up what the client has to tell; a hidden notice counts
        // as empty text.
        h.step();
        return notice->activeInHierarchy() ? notice->getComponent<TextLabel>()->text
                                           : std::string();
    };

    board.offer(runOf(40, RunMode::daily, "2027-01-03"));
    h.step();
    http.answer(0, {});  // the registration finds no board
    EXPECT_EQ(shown(), "Die Online-Bestenliste ist offline");
    // Enough frames for the notice to go away again, while t stands still and no retry falls due.
    h.step(200);
    EXPECT_EQ(shown(), "");
    // Past the first retry wait of 2 seconds, so the registration is tried and fails a second
    // time.
    t += 10;
    h.step();
    http.answer(0, {});
    h.step(3);
    EXPECT_EQ(shown(), "") << "said once";

    t += 100;
    h.step();
    http.answer(201, {{"id", "p1"}, {"token", kToken}});
    h.step(2);
    http.answer(202, {{"id", "r1"}});
    h.step(2);
    // The run is a daily one, so its 12 for the day is shown rather than the 30.
    http.answer(200, {{"status", "verified"}, {"ranks", {{"alltime", 30}, {"daily", 12}}}});
    EXPECT_EQ(shown(), "#12 heute");
    // board is destroyed before h, so the engine must not keep the pointer to it.
    h.engine().services().provide<BoardClient>(nullptr);
}

// The token is kept in the saved data but never traced in the clear.
TEST(BoardSecrets, TheTokenNeverReachesTheTrace) {
    testing::EventTrace events("prefs");
    Runtime rt;
    rt.engine.setTrace(&events);
    MemoryPrefsStore prefs;
    prefs.setObserver(&rt.prefsTracer);
    prefs.setString(BoardClient::kTokenKey, kToken);
    prefs.setString(BoardClient::kPlayerKey, "p1");
    prefs.setObserver(nullptr);
    rt.engine.setTrace(nullptr);
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0].dump().find(kToken), std::string::npos);
    // Shows that the tracer does record values, so the token is missing above because it was held
    // back and not because nothing was written.
    EXPECT_NE(events.events[1].dump().find("p1"), std::string::npos);
}

}  // namespace
}  // namespace tvk
