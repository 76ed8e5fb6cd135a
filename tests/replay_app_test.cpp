// The real binary: replays written by --replay-dir, proved by --verify, and the daily corridor.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/memory_log.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/replay_library.h"
#include "support/app_process.h"

namespace {

namespace fs = std::filesystem;

using Outcome = tvk::testing::AppOutcome;

// Gives each test a new directory under /tmp and removes it with its contents afterwards, so files
// from one test don't reach the next. run() starts the game binary with that directory, verify()
// builds on run() to prove one replay file, and tiles() reduces a trace to what two launches can
// be compared on.
class ReplayAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrik-replay-XXXXXX";
        // mkdtemp writes the real name over the X's, so the pattern has to be a writable array. If
        // it fails, gtest skips the test body but still calls TearDown, with dir empty.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const fs::path& p) { return tvk::testing::slurpFile(p); }
    static void spit(const fs::path& p, const std::string& bytes) {
        // The temporary stream is flushed and closed at the end of this statement, so a binary
        // started next reads the whole file.
        std::ofstream(p, std::ios::binary) << bytes;
    }

    Outcome run(const std::string& args) { return tvk::testing::runAppBinary(dir, args); }
    // The exit code comes back through status and the proof as the result. Output that isn't JSON
    // parses to a discarded value instead of throwing here.
    nlohmann::json verify(const fs::path& file, int& status) {
        Outcome o = run("--verify '" + file.string() + "'");
        status = o.status;
        // The proof is one line on standard output, for files that can't be read as well.
        EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out << o.err;
        return nlohmann::json::parse(o.out, nullptr, false);
    }
    // The placements of the tiles in a trace, in order.
    std::vector<std::string> tiles(const fs::path& trace) {
        std::vector<std::string> out;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            // A line that isn't JSON gives a discarded value, which is no object and is skipped.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("ev", "") == "tile") {
                // When a tile was placed may differ between launches; only where and what it is
                // should count. The dump sorts its keys, so equal placements give equal strings.
                j.erase("frame");
                j.erase("t");
                j.erase("rt");
                out.push_back(j.dump());
            }
        }
        return out;
    }

    fs::path dir;
};

TEST_F(ReplayAppTest, EachRunsReplayProvesValidToTheReportsDistances) {
    fs::path replays = dir / "replays";
    Outcome played = run("--headless --autoplay --runs 3 --seed 5 --report --replay-dir '" +
                         replays.string() + "'");
    ASSERT_EQ(played.status, 0) << played.err;
    auto report = nlohmann::json::parse(played.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << played.out;
    std::vector<int> distances = report["distances"];
    ASSERT_EQ(distances.size(), 3u);
    for (size_t i = 0; i < distances.size(); ++i) {
        // File numbers start at 1: i = 0 is run-0001 and i = 2 is run-0003. The fixed zeros fit up
        // to nine runs.
        fs::path file = replays / ("run-000" + std::to_string(i + 1) + ".tavrik-replay");
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        int status = -1;
        nlohmann::json proof = verify(file, status);
        EXPECT_EQ(status, 0) << proof;
        EXPECT_EQ(proof["valid"], true) << proof;
        EXPECT_EQ(proof["score"], distances[i]) << proof;
        EXPECT_EQ(proof["mode"], "normal");
        for (const char* key : {"distance", "rings", "special_points", "game_seconds"})
            EXPECT_TRUE(proof.contains(key)) << key;
    }

    // Not the recorded result: readable, but not valid (1); a byte changed: unreadable (2).
    std::string bytes = slurp(replays / "run-0001.tavrik-replay");
    tvk::Replay replay;
    ASSERT_TRUE(tvk::decodeReplay(bytes, replay, nullptr));
    // Encoding again gives the changed replay a matching checksum, so decoding accepts it and only
    // playing the run shows that the score is 100 too high.
    replay.result.score += 100;
    spit(dir / "boasted.tavrik-replay", tvk::encodeReplay(replay));
    int status = -1;
    nlohmann::json proof = verify(dir / "boasted.tavrik-replay", status);
    EXPECT_EQ(status, 1) << proof;
    EXPECT_EQ(proof["valid"], false);
    EXPECT_FALSE(proof.value("reason", "").empty()) << proof;

    // Flips one bit of the middle byte in the encoded form, without encoding again, so the
    // checksum no longer fits.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 4);
    spit(dir / "damaged.tavrik-replay", bytes);
    // Three ways to be unreadable: damaged content, no such file, and a path that is a directory.
    for (const fs::path& bad :
         {dir / "damaged.tavrik-replay", dir / "missing.tavrik-replay", dir}) {
        proof = verify(bad, status);
        EXPECT_EQ(status, 2) << bad;
        EXPECT_EQ(proof["valid"], false) << bad;
        EXPECT_FALSE(proof.value("reason", "").empty()) << bad;
    }
}

// Ads and videos shown or not, and the coins a video brings, draw from a stream of their own:
// the runs are the same either way.
TEST_F(ReplayAppTest, AdsAndVideosShownNeverChangeARun) {
    // The two launches share seed 1 and differ only in the fill values, 0 and then 1.
    nlohmann::json reports[2];
    const char* fills[2] = {"0", "1"};
    for (int i = 0; i < 2; ++i) {
        Outcome o = run(std::string("--headless --autoplay --runs 3 --seed 1 --report --ad-fill ") +
                        fills[i] + " --video-fill " + fills[i]);
        ASSERT_EQ(o.status, 0) << o.err;
        reports[i] = nlohmann::json::parse(o.out, nullptr, false);
        ASSERT_TRUE(reports[i].is_object()) << o.out;
    }
    EXPECT_EQ(reports[0]["interstitials_shown"], 0);
    // Shows that the second launch really had ads and video coins; otherwise the equal distances
    // and rings below would prove nothing.
    EXPECT_GT(reports[1]["interstitials_shown"], 0);
    EXPECT_GT(reports[1]["video_coins"], 0);
    EXPECT_EQ(reports[0]["distances"], reports[1]["distances"]);
    EXPECT_EQ(reports[0]["rings"], reports[1]["rings"]);
}

TEST_F(ReplayAppTest, TheDailyCorridorIsTheDaysWhateverTheSeed) {
    std::vector<std::string> seen[3];
    // The first two differ only in seed, so equal tiles mean the date decides. The last two share
    // seed 2, so different tiles mean the date was not ignored.
    const char* args[3] = {"--seed 1 --date 2027-01-10", "--seed 2 --date 2027-01-10", "--seed 2"};
    for (int i = 0; i < 3; ++i) {
        fs::path trace = dir / ("t" + std::to_string(i));
        Outcome o = run(std::string("--headless --game-seconds 1 ") + args[i] + " --trace '" +
                        trace.string() + "'");
        ASSERT_EQ(o.status, 0) << o.err;
        seen[i] = tiles(trace);
        // Two empty traces would compare equal, and seen[0][0] below needs an element.
        ASSERT_GE(seen[i].size(), 80u) << args[i];
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0][0].find("\"index\":0"), std::string::npos) << seen[0][0];

    // A well-formed date that doesn't exist: February has no 30th. The error has to name the
    // option.
    Outcome bad = run("--headless --date 2027-02-30");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--date"), std::string::npos) << bad.err;
}

TEST_F(ReplayAppTest, AnExportedReplayOpensAgainAndNothingButAFileIsReplaced) {
    tvk::Replay replay;
    replay.gameVersion = tvk::replayGameVersion();
    replay.build = tvk::replayBuildKind();
    replay.seed = 42;
    // Ten frames without a press and one with it, which makes the 11 frames counted after reading
    // back.
    replay.spans = {{0.02f, false, false, 10}, {0.02f, true, true, 1}};
    replay.result.score = replay.result.distance = 17;
    fs::path file = dir / "best.tavrik-replay";
    // An empty string is success; otherwise the text is the refusal.
    ASSERT_EQ(tvk::exportReplayFile(file.string(), replay), "");
    ASSERT_EQ(tvk::exportReplayFile(file.string(), replay), "") << "an old export is replaced";
    tvk::Replay back;
    ASSERT_EQ(tvk::openReplayFile(file.string(), back), "");
    EXPECT_EQ(back.result, replay.result);
    EXPECT_EQ(back.frameCount(), 11u);

    spit(dir / "notes.txt", "not a replay");
    // The link has a replay's name but leads to another file. Export has to refuse it, and the
    // target must keep its text.
    fs::create_symlink(dir / "notes.txt", dir / "link.tavrik-replay");
    EXPECT_NE(tvk::exportReplayFile((dir / "link.tavrik-replay").string(), replay), "");
    EXPECT_EQ(slurp(dir / "notes.txt"), "not a replay");
    EXPECT_NE(tvk::openReplayFile((dir / "notes.txt").string(), back), "");
    EXPECT_NE(tvk::openReplayFile((dir / "none.tavrik-replay").string(), back), "");
    // Neither the two good exports nor the refused one may leave a partly written file behind.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(ReplayAppTest, ALaunchKilledAtAnyMomentLeavesEveryKeptReplayWhole) {
    const std::string prefs = (dir / "prefs.sqlite").string();
    for (int i = 0; i < 3; ++i) {
        std::string seed = std::to_string(i + 1);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // On success execl doesn't return. If it fails, _exit ends the child without running
            // the test program's own exit handlers, and the normal exit then fails the WIFSIGNALED
            // check.
            execl(TAVRIK_BINARY, "tavrik", "--headless", "--autoplay", "--runs", "1000", "--seed",
                  seed.c_str(), "--prefs", prefs.c_str(), "--quiet", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Kills after 0.6, 0.9 and 1.2 seconds. The launches share one prefs file, so the second
        // and third start from what a kill left.
        usleep(useconds_t(600'000 + 300'000 * i));
        // SIGKILL can't be caught, so the game gets no chance to finish a write. The wait below
        // makes sure the process is gone before the file is opened again.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the launch ended before it was killed";
    }
    tvk::MemoryLog log;
    std::string refusal;
    auto store = tvk::SqlitePrefsStore::open(prefs, log, &refusal);
    ASSERT_TRUE(store) << refusal;
    tvk::ReplayLibrary library(*store);
    std::vector<tvk::ReplaySummary> kept = library.all();
    // With nothing kept, the loop below would pass without checking a replay.
    ASSERT_FALSE(kept.empty()) << "no run ended before the kills";
    for (const tvk::ReplaySummary& s : kept) {
        tvk::Replay replay;
        std::string why;
        EXPECT_TRUE(library.load(s.id, replay, &why)) << s.id << ": " << why;
        // Listed score and stored bytes must belong to the same run, not just both be readable.
        EXPECT_EQ(replay.result.score, s.score);
    }
}

}  // namespace
