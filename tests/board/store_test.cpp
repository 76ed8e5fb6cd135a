// The storage's behaviour, the same on both databases: runs entered once, jobs under leases,
// the boards' order.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "board_fixture.h"

namespace tvk::board {
namespace {

using test::openTestStore;
using test::validReplay;

// Runs each test once per backend, on a store that SetUp has just opened empty. Times are plain
// numbers handed to the store, so a test moves the clock by passing a later one.
class StoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        store = openTestStore(GetParam());
        ASSERT_TRUE(store);
    }

    std::string addPlayer(const std::string& name) {
        // The cut to 32 characters keeps the number whole at the front, and no digit follows it,
        // so ids stay distinct: player 1 is "1" and 31 letters, player 120 is "120" and 29.
        const std::string id = std::to_string(++players) + std::string(31, 'a');
        store->createPlayer({id.substr(0, 32), name}, "hash-" + name, 1000);
        return id.substr(0, 32);
    }

    // Submits and proves one run of `player` at `score`.
    std::string enter(const std::string& player, int score, const std::string& tag,
                      const std::string& mode = "normal", const std::string& date = "2027-01-03") {
        const std::string id = "run-" + tag;
        store->submitRun(id, player, validReplay(score, tag), 1000);
        // The check below needs this run to be the one claimed, so no other job may be waiting
        // when enter is called.
        auto job = store->claimJob("w", 1000, 60);
        EXPECT_TRUE(job && job->run == id);
        // The boards go by this outcome, not by the replay text, which here says mode normal even
        // for a daily run. Distance comes before score in the list.
        JobOutcome outcome{true, "", score + 3, score, mode, date};
        EXPECT_TRUE(store->finishJob(id, "w", outcome));
        return id;
    }

    std::unique_ptr<Store> store;
    int players = 0;
};

TEST_P(StoreTest, TheSameReplayAgainIsTheSameRunWithOneJob) {
    const std::string a = addPlayer("Ana");
    const RunRecord first = store->submitRun("r1", a, "bytes\0with zero", 1000);
    const RunRecord again = store->submitRun("r1", a, "bytes\0with zero", 1005);
    EXPECT_EQ(first.seq, again.seq);
    EXPECT_EQ(again.status, "queued");
    // Sent again 5 seconds later, the run keeps the time of its first submission and its place in
    // the order.
    EXPECT_EQ(again.submittedAt, 1000);
    EXPECT_EQ(store->queuedJobs(), 1);
    EXPECT_EQ(*store->replay("r1"), std::string("bytes\0with zero"));
    EXPECT_FALSE(store->run("nope"));
}

TEST_P(StoreTest, AJobWhoseLeaseEndedIsTakenAgainAndEnteredOnce) {
    const std::string a = addPlayer("Ana");
    store->submitRun("r1", a, validReplay(50, "x"), 1000);
    auto first = store->claimJob("dead-worker", 1000, 30);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->replay, validReplay(50, "x"));
    // Claimed at 1000 for 30 seconds, the job is still held at 1029 and free at 1030: the end
    // itself is outside the lease.
    EXPECT_FALSE(store->claimJob("other", 1029, 30)) << "taken while its lease runs";
    auto second = store->claimJob("other", 1030, 30);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->attempts, 2);
    const JobOutcome ok{true, "", 53, 50, "normal", "2027-01-03"};
    // finishJob takes an outcome from the current holder only, and only once. Otherwise a slow
    // worker and its successor could both enter the run.
    EXPECT_FALSE(store->finishJob("r1", "dead-worker", ok)) << "the old holder came back";
    EXPECT_TRUE(store->finishJob("r1", "other", ok));
    EXPECT_FALSE(store->finishJob("r1", "other", ok));
    EXPECT_EQ(store->top("alltime", 10).total, 1);
    EXPECT_EQ(store->queuedJobs(), 0);
    EXPECT_EQ(store->run("r1")->status, "verified");
}

TEST_P(StoreTest, ConcurrentWorkersEnterEveryRunExactlyOnce) {
    constexpr int kRuns = 120;
    std::vector<std::string> ids;
    for (int i = 0; i < kRuns; ++i) {
        const std::string p = addPlayer("P" + std::to_string(i));
        store->submitRun("run" + std::to_string(i), p, validReplay(i, std::to_string(i)), 1000);
    }
    std::atomic<int> finished{0};
    std::atomic<int> crashed{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&, w] {
            const std::string me = "w" + std::to_string(w);
            // Each worker keeps its own clock, which moves only when it finds no job, so one
            // worker may run ahead and take a job whose holder is still busy. finishJob then
            // answers false to the old holder, which is why only true results are counted.
            int64_t now = 1000;
            // Three empty claims in a row end the worker; a job found in between starts the count
            // again.
            for (int idle = 0; idle < 3;) {
                auto job = store->claimJob(me, now, 10);
                if (!job) {
                    now += 11;  // time passes: leases of the "crashed" claims end
                    ++idle;
                    continue;
                }
                idle = 0;
                // Every seventh claim dies without an outcome, as a killed worker would.
                if (job->attempts == 1 && std::stoi(job->run.substr(3)) % 7 == 0) {
                    // Of the 120 runs, 18 qualify (0, 7, up to 119). The condition on attempts
                    // lets the second claim go through, or these runs would never finish.
                    ++crashed;
                    continue;
                }
                const int score = std::stoi(job->run.substr(3));
                if (store->finishJob(job->run, me,
                                     {true, "", score, score, "normal", "2027-01-03"}))
                    ++finished;
            }
        });
    }
    for (auto& t : workers)
        t.join();
    EXPECT_GT(crashed.load(), 0);
    EXPECT_EQ(finished.load(), kRuns);
    const BoardPage page = store->top("alltime", 100);
    EXPECT_EQ(page.total, kRuns);
    std::set<std::string> runs;
    for (const BoardEntry& e : page.entries)
        EXPECT_TRUE(runs.insert(e.run).second) << e.run;
    EXPECT_EQ(store->queuedJobs(), 0);
}

TEST_P(StoreTest, BoardsKeepEachPlayersBestRunAndBreakTiesByTheEarlierRun) {
    const std::string ana = addPlayer("Ana");
    const std::string bo = addPlayer("Bo");
    const std::string cy = addPlayer("Cy");
    enter(ana, 40, "a1");
    const std::string boFirst = enter(bo, 70, "b1");
    enter(ana, 70, "a2");  // ties Bo, later: behind him
    enter(ana, 20, "a3");  // worse than her best: changes nothing
    // Daily runs count on the all-time board too: this one is Cy's only run and gives Cy the third
    // place there.
    enter(cy, 10, "c1", "daily", "2027-01-03");
    enter(bo, 30, "b2", "daily", "2027-01-03");
    enter(bo, 35, "b3", "daily", "2027-01-04");

    const BoardPage all = store->top("alltime", 10);
    ASSERT_EQ(all.entries.size(), 3u);
    EXPECT_EQ(all.total, 3);
    EXPECT_EQ(all.entries[0].player, bo);
    EXPECT_EQ(all.entries[0].run, boFirst);
    EXPECT_EQ(all.entries[0].name, "Bo");
    EXPECT_EQ(all.entries[0].distance, 73);
    EXPECT_EQ(all.entries[1].player, ana);
    EXPECT_EQ(all.entries[1].score, 70);
    EXPECT_EQ(all.entries[1].run, "run-a2");
    EXPECT_EQ(all.entries[2].player, cy);
    EXPECT_EQ(all.entries[2].rank, 3);

    const BoardPage day = store->top("daily:2027-01-03", 10);
    ASSERT_EQ(day.entries.size(), 2u);
    EXPECT_EQ(day.entries[0].player, bo);
    EXPECT_EQ(day.entries[0].run, "run-b2");
    EXPECT_EQ(day.entries[0].date, "2027-01-03");
    EXPECT_EQ(store->top("daily:2027-01-04", 10).total, 1);
    EXPECT_EQ(store->top("daily:2027-01-05", 10).total, 0);

    // Bo's 70 has the smaller seq, so Ana's equal score stands second.
    EXPECT_EQ(store->rankFor("alltime", ana, 70, store->run("run-a2")->seq), 2);
    // A score of 71 beats both 70s outright; the seq of 999 would matter only in a tie.
    EXPECT_EQ(store->rankFor("alltime", cy, 71, 999), 1);
    // A worse run of Ana's is ranked among the others, not behind her own best.
    EXPECT_EQ(store->rankFor("alltime", ana, 20, store->run("run-a3")->seq), 2);
    store->renamePlayer(ana, "Anna");
    EXPECT_EQ(store->top("alltime", 10).entries[1].name, "Anna");
}

// A store that keeps a board's top between reads still shows every verified run and every
// rename at once.
TEST_P(StoreTest, AKeptTopFollowsEveryRunEnteredOnTheBoard) {
    // The store from SetUp must close first, because opening the next one on PostgreSQL drops the
    // schema it uses.
    store.reset();
    store = openTestStore(GetParam(), std::chrono::minutes(1));
    ASSERT_TRUE(store);
    // Read before any run exists, so that an empty page is what the store may keep; the reads
    // after each enter show that it was replaced.
    EXPECT_TRUE(store->top("alltime", 10).entries.empty());
    const std::string ana = addPlayer("Ana");
    const std::string bo = addPlayer("Bo");
    enter(ana, 50, "a1");
    ASSERT_EQ(store->top("alltime", 10).entries.size(), 1u);
    enter(bo, 60, "b1");  // a new entry
    BoardPage page = store->top("alltime", 10);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].player, bo);
    EXPECT_EQ(page.total, 2);
    enter(ana, 70, "a2");  // a better run of an entry's player
    page = store->top("alltime", 1);
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].run, "run-a2");
    EXPECT_EQ(page.entries[0].rank, 1);
    EXPECT_EQ(page.total, 2);
    enter(bo, 55, "b2", "daily", "2027-01-03");  // not Bo's best: the top stays as it is
    EXPECT_EQ(store->top("alltime", 10).entries[1].run, "run-b1");
    EXPECT_EQ(store->top("daily:2027-01-03", 10).entries.at(0).run, "run-b2");
    store->renamePlayer(bo, "Bob");
    EXPECT_EQ(store->top("alltime", 10).entries[1].name, "Bob");
    EXPECT_EQ(store->top("daily:2027-01-03", 10).entries[0].name, "Bob");
}

TEST_P(StoreTest, AroundCentresThePlayerAsFarAsTheEndsAllow) {
    std::vector<std::string> ids;
    for (int i = 0; i < 9; ++i) {
        ids.push_back(addPlayer("P" + std::to_string(i)));
        enter(ids.back(), 100 - i, "r" + std::to_string(i));  // ids[i] has rank i + 1
    }
    struct Case {
        int player;
        int limit;
        int firstRank;
        size_t count;
    };
    // Player, limit, first rank, count. Player 4 has rank 5 and gets ranks 3 to 7 of nine; players
    // 0 and 8 sit at the ends, so the window slides to 1 to 5 and 5 to 9 and stays full.
    const Case cases[] = {{4, 5, 3, 5}, {0, 5, 1, 5},   {8, 5, 5, 5},
                          {4, 1, 5, 1}, {4, 100, 1, 9}, {7, 4, 6, 4}};
    for (const Case& c : cases) {
        const BoardPage page =
            store->around("alltime", ids[static_cast<size_t>(c.player)], c.limit);
        ASSERT_EQ(page.entries.size(), c.count) << c.player << "/" << c.limit;
        EXPECT_EQ(page.total, 9);
        for (size_t i = 0; i < page.entries.size(); ++i) {
            EXPECT_EQ(page.entries[i].rank, c.firstRank + static_cast<int64_t>(i));
            EXPECT_EQ(page.entries[i].player, ids[static_cast<size_t>(c.firstRank - 1) + i]);
        }
    }
    const std::string late = addPlayer("new");
    EXPECT_TRUE(store->around("alltime", late, 5).entries.empty());
    enter(late, 200, "late");  // the ranks just read follow the board's change
    // The 200 goes in ahead of all nine, which moves ids[4] from rank 5 to 6.
    EXPECT_EQ(store->around("alltime", ids[4], 1).entries.at(0).rank, 6);
    EXPECT_EQ(store->around("alltime", late, 1).entries.at(0).rank, 1);
}

// The backend's name becomes part of the test's name, so it may hold only letters, digits and
// underscores. openTestStore opens SQLite for anything but "Postgres", a misspelt name included.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace tvk::board
