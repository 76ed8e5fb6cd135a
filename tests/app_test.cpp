// Runs the real binary: the command line, the saved-data file and the trace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/sqlite_prefs_store.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrik-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // `env` goes before the binary: "env -u DISPLAY", "SDL_VIDEODRIVER=offscreen", ...
    Outcome run(const std::string& args, const std::string& env = "") {
        std::string cmd = env + " '" + TAVRIK_BINARY + "' " + args + " >'" +
                          (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        int raw = std::system(cmd.c_str());
        Outcome r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / "out");
        r.err = slurp(dir / "err");
        return r;
    }

    // Started in the background, its output in `tag`.out and `tag`.err; `finish` waits.
    pid_t start(const std::string& args, const std::string& tag) {
        std::string cmd = std::string("exec '") + TAVRIK_BINARY + "' " + args + " >'" +
                          (dir / (tag + ".out")).string() + "' 2>'" +
                          (dir / (tag + ".err")).string() + "'";
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    Outcome finish(pid_t pid, const std::string& tag) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        Outcome r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / (tag + ".out"));
        r.err = slurp(dir / (tag + ".err"));
        return r;
    }

    fs::path dir;
};

TEST_F(AppTest, BadCommandLinesGetOneErrorLineAndStatusTwo) {
    // Every number is plain decimal digits (seconds may have a fraction): no sign, space,
    // hex or exponent, whichever option takes it.
    for (const char* args : {"--bogus",
                             "--seed",
                             "--seed x",
                             "--runs 0",
                             "--game-seconds -1",
                             "--headless=yes",
                             "--ad-fill 1.5",
                             "--video-fill x",
                             "--video-outcome maybe",
                             "--ad-fill ' 0.5'",
                             "--ad-fill 1e-1",
                             "--game-seconds 0x10",
                             "--game-seconds ' 2'",
                             "--seed ' 5'",
                             "--quit-after 1e3",
                             "--game-seconds inf",
                             "--runs +3",
                             "--game-seconds .5",
                             "--game-seconds 2.",
                             "--language Klingon",
                             "--language english",
                             "--language="}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    Outcome language = run("--language Klingon");
    for (const char* name : {"English", "German", "Spanish", "French", "Italian", "Japanese",
                             "Portuguese", "Russian", "Turkish", "Vietnamese", "Chinese"}) {
        EXPECT_NE(language.err.find(name), std::string::npos) << name << ": " << language.err;
    }
    Outcome good =
        run("--headless --game-seconds 0.5 --seed 05 --runs 3 --language ChineseSimplified");
    EXPECT_EQ(good.status, 0) << good.err;
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--headless", "--seed", "--prefs", "--trace", "--language",
                               "-v, --verbose", "-q, --quiet", "Playing:", "Messages:"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // It reads on an 80-column terminal.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
    Outcome version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tavrik " TAVRIK_VERSION_EXPECTED "\n");
}

TEST_F(AppTest, CorruptSavedDataIsMovedAsideAndTheGameStarts) {
    fs::path prefs = dir / "prefs.sqlite";
    {
        std::ofstream f(prefs, std::ios::binary);
        std::mt19937 gen(7);
        for (int i = 0; i < 8192; ++i)
            f.put(char(gen() & 0xff));
    }
    Outcome r = run("--headless --game-seconds 2 --prefs '" + prefs.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t errors = 0;
    for (size_t at = r.err.find("error:"); at != std::string::npos;
         at = r.err.find("error:", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << r.err;
    bool movedAside = false;
    for (const auto& e : fs::directory_iterator(dir)) {
        movedAside |= e.path().filename().string().rfind("prefs.sqlite.corrupt", 0) == 0;
    }
    EXPECT_TRUE(movedAside);
}

TEST_F(AppTest, TheLogShowsErrorsByDefaultDebugLinesWhenVerboseAndNothingWhenQuiet) {
    struct Case {
        const char* flag;
        size_t errors, debugs;
        bool summary;
    } cases[] = {{"", 1, 0, true}, {"--verbose", 1, 2, true}, {"-q", 0, 0, false}};
    for (const Case& c : cases) {
        // A saved-data file of garbage: one error line on every launch.
        fs::path prefs = dir / "prefs.sqlite";
        std::ofstream(prefs, std::ios::binary) << std::string(4096, 'x');
        Outcome r = run(std::string("--headless --game-seconds 1 ") + c.flag + " --prefs '" +
                        prefs.string() + "'");
        EXPECT_EQ(r.status, 0) << c.flag << r.err;
        size_t errors = 0, debugs = 0, other = 0;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("tavrik: error: ", 0) == 0)
                ++errors;
            else if (line.rfind("tavrik: debug: ", 0) == 0)
                ++debugs;
            else
                ++other;
        }
        EXPECT_EQ(errors, c.errors) << c.flag << ": " << r.err;
        EXPECT_GE(debugs, c.debugs) << c.flag << ": " << r.err;
        if (c.debugs == 0) {
            EXPECT_EQ(debugs, 0u) << c.flag << ": " << r.err;
        }
        EXPECT_EQ(other, 0u) << c.flag << ": " << r.err;
        EXPECT_EQ(r.out.empty(), !c.summary) << c.flag << ": " << r.out;
    }
}

TEST_F(AppTest, TraceIsOneJsonEventPerLine) {
    fs::path trace = dir / "run.trace";
    Outcome r = run("--headless --game-seconds 3 --prefs '" + (dir / "p.sqlite").string() +
                    "' --trace '" + trace.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    std::string line;
    int lines = 0;
    bool sawScene = false;
    while (std::getline(in, line)) {
        ++lines;
        nlohmann::json j = nlohmann::json::parse(line);
        ASSERT_TRUE(j.contains("frame") && j.contains("t") && j.contains("rt") && j.contains("ev"))
            << line;
        sawScene |= j["ev"] == "scene";
    }
    EXPECT_GT(lines, 0);
    EXPECT_TRUE(sawScene);
}

TEST_F(AppTest, ATraceThatCannotBeWrittenIsOneErrorAndAFailedExit) {
    Outcome r = run("--headless --game-seconds 2 --trace /dev/full");
    EXPECT_EQ(r.status, 1) << r.err;
    size_t errors = 0;
    for (size_t at = r.err.find("error:"); at != std::string::npos;
         at = r.err.find("error:", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << r.err;
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
}

// What a headless launch played: its report, the seed its trace names and where its rings
// hung, each in a gap of the corridor and so at the corridor's height there.
struct Played {
    nlohmann::json report;
    uint64_t tracedSeed = 0;
    std::vector<nlohmann::json> rings;
};

TEST_F(AppTest, EachLaunchDrawsItsOwnSeedAndThatSeedPlaysTheGameAgain) {
    auto play = [&](const std::string& extra, const std::string& tag) {
        fs::path trace = dir / (tag + ".trace");
        Outcome r = run("--headless --autoplay --game-seconds 150 --report -q --trace '" +
                        trace.string() + "' " + extra);
        Played p;
        EXPECT_EQ(r.status, 0) << r.err;
        p.report = nlohmann::json::parse(r.out, nullptr, false);
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["ev"] == "launch") p.tracedSeed = j["seed"].get<uint64_t>();
            if (j["ev"] == "spawn" && j["object"] == "Ring") p.rings.push_back(j["pos"]);
        }
        // Wall-clock figures differ between any two runs.
        p.report.erase("wall_seconds");
        p.report.erase("speedup");
        return p;
    };
    Played first = play("", "first");
    Played second = play("", "second");
    ASSERT_FALSE(first.rings.empty());
    EXPECT_NE(second.rings, first.rings) << "two launches built the same corridor";
    ASSERT_TRUE(first.report.contains("seed")) << first.report;
    const uint64_t seed = first.report["seed"].get<uint64_t>();
    EXPECT_EQ(first.tracedSeed, seed);
    EXPECT_NE(second.report["seed"], first.report["seed"]);

    Played again = play("--seed " + std::to_string(seed), "again");
    EXPECT_EQ(again.tracedSeed, seed);
    EXPECT_EQ(again.rings, first.rings);
    EXPECT_EQ(again.report, first.report);
}

TEST_F(AppTest, ScreenshotPlaceIsCheckedAtStartAndOnlyAFileIsReplaced) {
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::ofstream(dir / "target") << "keep";
    fs::create_symlink(dir / "target", dir / "link");
    std::vector<std::string> places = {"fifo", "link", "missing/shot.png"};
    // Run as root the old game replaced a device node; a copy of /dev/full stands in for it.
    if (mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        places.push_back("device");
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        fs::file_type before = fs::symlink_status(dir / place).type();
        // Refused before any window opens, so no display is needed.
        Outcome r = run("--quit-after 0.2 --prefs '" + (dir / "p.sqlite").string() +
                            "' --screenshot '" + (dir / place).string() + "'",
                        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot save a picture"), std::string::npos) << r.err;
        EXPECT_EQ(fs::symlink_status(dir / place).type(), before);
    }
    EXPECT_EQ(slurp(dir / "target"), "keep");
}

TEST_F(AppTest, WithoutADisplayTheWindowedGameSaysSoAndStops) {
    const std::string args = "--quit-after 0.5 --prefs '" + (dir / "p.sqlite").string() + "'";
    // The GL driver's leftovers at exit are not ours.
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "LSAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy";
    Outcome r = run(args, env);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot open a window ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("); try --headless"), std::string::npos) << r.err;

    // Asked for by name, the off-screen driver is used.
    Outcome asked = run(args, env + " SDL_VIDEODRIVER=offscreen");
    if (asked.status != 0 && asked.err.find("invisible") == std::string::npos)
        GTEST_SKIP() << "the off-screen driver does not work here: " << asked.err;
    EXPECT_EQ(asked.status, 0) << asked.err;
}

// --- saved data under two launches, and files the game may not write -----------------

// Runs as a player would, without root's right to write anything: read-only files mean
// something only then.
std::string asPlayer() {
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
}

// The store's rows as the file holds them, read past the game.
std::map<std::string, std::string> rowsOf(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &q, nullptr);
        while (q && sqlite3_step(q) == SQLITE_ROW)
            rows[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return rows;
}

// A store the game made, with values and then rows put in past its checks.
void makeStore(const fs::path& file, const std::vector<std::string>& extraSql = {}) {
    {
        struct : tvk::Log {
            void debug(std::string_view) override {}
            void error(std::string_view) override {}
        } log;
        auto store = tvk::SqlitePrefsStore::open(file.string(), log);
        store->setInt("HIGHSCORE", 42);
        store->setInt("NUMBEROFGAMES", 7);
        store->setString("SHOPITEMTOUSE", "Gold");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const std::string& sql : extraSql)
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

size_t errorLines(const std::string& err) {
    size_t n = 0;
    for (size_t at = err.find("error:"); at != std::string::npos; at = err.find("error:", at + 1))
        ++n;
    return n;
}

// The values the game wrote, as its trace tells them.
std::map<std::string, nlohmann::json> tracedWrites(const fs::path& trace) {
    std::map<std::string, nlohmann::json> out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j["ev"] == "prefs") out[j["key"]] = j["value"];
    }
    return out;
}

TEST_F(AppTest, ASecondLaunchOnTheSameSavedDataSaysSoAndLosesNothing) {
    const fs::path prefs = dir / "prefs.sqlite";
    const std::string args = "--headless --autoplay --report --verbose --seed 3 --prefs '" +
                             prefs.string() + "' --runs ";

    // A launch that holds the file: the next one stops at once, touching nothing.
    pid_t first = start(args + "1000000", "first");
    // It says so once it has the store open, which is after it took the lock.
    bool held = false;
    for (int i = 0; i < 400 && !held; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        held = slurp(dir / "first.err").find("prefs: opened") != std::string::npos;
    }
    ASSERT_TRUE(held) << "the first launch never took the saved data";
    Outcome second = run(args + "2");
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_TRUE(second.out.empty());
    kill(first, SIGKILL);
    finish(first, "first");

    // Started together, again and again: whatever each one that played won is on disk.
    long long won =
        std::stoll(rowsOf(prefs)["LIFETIMESCORE"].empty() ? "0" : rowsOf(prefs)["LIFETIMESCORE"]);
    int refused = 0;
    for (int round = 0; round < 2; ++round) {
        pid_t a = start(args + "1", "a"), b = start(args + "1", "b");
        for (Outcome r : {finish(a, "a"), finish(b, "b")}) {
            if (r.status == 1 && r.err.find("already running") != std::string::npos) {
                ++refused;
                continue;
            }
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(errorLines(r.err), 0u) << r.err;
            nlohmann::json report = nlohmann::json::parse(r.out);
            for (int d : report["distances"])
                won += d;
        }
    }
    EXPECT_GT(refused, 0) << "no two launches overlapped";
    EXPECT_EQ(std::stoll(rowsOf(prefs)["LIFETIMESCORE"]), won);
}

TEST_F(AppTest, ReadOnlySavedDataIsReadAndPlayedOnAndSaidOnce) {
    for (const char* what : {"file", "folder"}) {
        SCOPED_TRACE(what);
        const fs::path data = dir / what;
        fs::create_directories(data);
        const fs::path prefs = data / "prefs.sqlite";
        makeStore(prefs);
        const std::string before = slurp(prefs);
        // The trace goes elsewhere, where the player may write.
        const fs::path traces = dir / (std::string(what) + "-trace");
        fs::create_directories(traces);
        fs::permissions(traces, fs::perms::all);
        fs::permissions(data, fs::perms::all);
        if (std::string(what) == "file")
            fs::permissions(prefs,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        else
            fs::permissions(data, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
        fs::permissions(dir, fs::perms::all);

        Outcome r = run("--headless --autoplay --runs 1 --seed 2 --prefs '" + prefs.string() +
                            "' --trace '" + (traces / "t").string() + "'",
                        asPlayer());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(errorLines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
        // Play went on from the stored values: the first Play press counted game 8.
        auto writes = tracedWrites(traces / "t");
        EXPECT_EQ(writes["NUMBEROFGAMES"].is_number() ? writes["NUMBEROFGAMES"].get<int>() : 0,
                  7 + 1)
            << "games counted on from the stored 7";
        fs::permissions(data, fs::perms::owner_all);
        EXPECT_EQ(slurp(prefs), before);
    }
}

TEST_F(AppTest, OneBadRowGoesAloneAndOddValuesReadAsDefaultsWithOneLineEach) {
    const fs::path prefs = dir / "prefs.sqlite";
    makeStore(prefs, {"PRAGMA ignore_check_constraints = ON",
                      "INSERT INTO prefs VALUES ('LIFETIMESCORE', 12.5)",
                      "INSERT INTO prefs VALUES ('BOUGHTITEMS', x'00ff')",
                      "UPDATE prefs SET value = 'lots' WHERE key = 'NUMBEROFGAMES'",
                      "INSERT INTO prefs VALUES ('SPECIALPOINTS', 9999999999)"});
    Outcome r = run("--headless --game-seconds 1 --prefs '" + prefs.string() + "' --trace '" +
                    (dir / "t").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // One line per bad row and one per odd value, each naming its key, however often read.
    EXPECT_EQ(errorLines(r.err), 4u) << r.err;
    for (const char* key : {"LIFETIMESCORE", "BOUGHTITEMS", "NUMBEROFGAMES", "SPECIALPOINTS"})
        EXPECT_NE(r.err.find(std::string("\"") + key + "\""), std::string::npos) << key;
    auto rows = rowsOf(prefs);
    EXPECT_EQ(rows["HIGHSCORE"], "42");
    EXPECT_EQ(rows["SHOPITEMTOUSE"], "Gold");
    EXPECT_FALSE(rows.contains("LIFETIMESCORE"));
    EXPECT_FALSE(rows.contains("BOUGHTITEMS"));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
    // Once cleaned, the store opens without a word.
    Outcome again = run("--headless --game-seconds 1 --prefs '" + prefs.string() + "'");
    EXPECT_EQ(errorLines(again.err), 2u) << "only the two odd values remain: " << again.err;
}

}  // namespace
