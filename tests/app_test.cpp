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
#include "support/app_process.h"

namespace {

namespace fs = std::filesystem;

using Outcome = tvk::testing::AppOutcome;

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tavrik-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Takes the whole folder along with everything the launches left there, so a test that narrows
    // the folder's permissions has to widen them again first.
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const fs::path& p) { return tvk::testing::slurpFile(p); }

    // `env` goes before the binary: "env -u DISPLAY", "SDL_VIDEODRIVER=offscreen", ...
    Outcome run(const std::string& args, const std::string& env = "") {
        return tvk::testing::runAppBinary(dir, args, env);
    }

    // Started in the background, its output in `tag`.out and `tag`.err; `finish` waits.
    pid_t start(const std::string& args, const std::string& tag) {
        // With `exec` the shell turns into the game, so the pid handed back is the game's own and
        // a signal sent to it does not stop at a shell in between.
        std::string cmd = std::string("exec '") + TAVRIK_BINARY + "' " + args + " >'" +
                          (dir / (tag + ".out")).string() + "' 2>'" +
                          (dir / (tag + ".err")).string() + "'";
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the forked copy at once, without running the
            // test program's exit handlers or flushing its buffered output a second time.
            _exit(127);
        }
        return pid;
    }
    // Call it once for each `start`, with the same tag. It reaps the child before reading, so the
    // text is complete and whatever the system held for that process is released.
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
    for (const std::string& args : std::vector<std::string>{
             "--bogus", "--seed", "--seed x", "--runs 0", "--game-seconds -1", "--headless=yes",
             "--ad-fill 1.5", "--video-fill x", "--video-outcome maybe", "--ad-fill ' 0.5'",
             "--ad-fill 1e-1", "--game-seconds 0x10", "--game-seconds ' 2'", "--seed ' 5'",
             "--quit-after 1e3", "--game-seconds inf", "--runs +3", "--game-seconds .5",
             "--game-seconds 2.", "--language Klingon", "--language english", "--language=",
             // Headless, nothing but the bot ever finishes a run.
             "--headless --runs 2",
             // What a value holds is shown, never acted on.
             "--seed \"$(printf '1\\n2')\"", "--bogus-\"$(printf '\\033[2J')\"",
             "--runs=\"$(printf '\\302\\233x')\"", "--language " + std::string(100000, 'x')}) {
        Outcome r = run(args);
        const std::string shown = args.substr(0, 40);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
        EXPECT_LE(r.err.size(), 500u) << shown;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << shown;
        EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos) << shown;
        EXPECT_TRUE(r.out.empty()) << shown;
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
    for (const char* option :
         {"--headless", "--seed", "--prefs", "--trace", "--language", "-v, --verbose",
          "-q, --quiet", "Playing:", "Messages:", "(headless: with --autoplay)"}) {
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

// A store of the game's whose third page is overwritten: only the integrity check sees it.
void makeDamagedStore(const fs::path& file) {
    {
        struct : tvk::Log {
            void debug(std::string_view) override {}
            void error(std::string_view) override {}
        } log;
        auto store = tvk::SqlitePrefsStore::open(file.string(), log);
        for (int i = 0; i < 300; ++i)
            store->setString("K" + std::to_string(i), std::string(200, 'v'));
    }
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(2 * 4096);
    std::mt19937 gen(7);
    for (int i = 0; i < 4096; ++i)
        f.put(char(gen() & 0xff));
}

size_t errorLines(const std::string& err) {
    size_t n = 0;
    // Counts occurrences of "error:", not line breaks, so a message that held the word twice would
    // count as two.
    for (size_t at = err.find("error:"); at != std::string::npos; at = err.find("error:", at + 1))
        ++n;
    return n;
}

TEST_F(AppTest, ADamagedStoreIsSetAsideAndAFileOfNoStoreIsNeverTouched) {
    fs::path prefs = dir / "prefs.sqlite";
    makeDamagedStore(prefs);
    Outcome r = run("--headless --game-seconds 2 --prefs '" + prefs.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(errorLines(r.err), 1u) << r.err;
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite.corrupt-1"));

    // Not an SQLite file at all, or another program's: one line, a failed start, kept as is.
    fs::path notes = dir / "notes.txt";
    std::ofstream(notes) << "buy milk\n";
    fs::path other = dir / "other.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    for (const fs::path& file : {notes, other}) {
        SCOPED_TRACE(file.filename());
        const std::string before = slurp(file);
        for (const char* quiet : {"", "-q "}) {
            Outcome refused = run(std::string("--headless --game-seconds 1 ") + quiet +
                                  "--prefs '" + file.string() + "'");
            EXPECT_EQ(refused.status, 1) << refused.err;
            EXPECT_EQ(errorLines(refused.err), 1u) << refused.err;
            EXPECT_NE(refused.err.find("not a saved-data file"), std::string::npos) << refused.err;
        }
        EXPECT_EQ(slurp(file), before);
    }
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.find("notes.txt.") == std::string::npos &&
                    name.find("other.db.") == std::string::npos)
            << name;
    }
}

TEST_F(AppTest, TheLogShowsErrorsByDefaultDebugLinesWhenVerboseAndNothingWhenQuiet) {
    struct Case {
        const char* flag;
        size_t errors, debugs;
        bool summary;
    } cases[] = {{"", 1, 0, true}, {"--verbose", 1, 2, true}, {"-q", 0, 0, false}};
    for (const Case& c : cases) {
        // A damaged saved-data file: one error line on every launch.
        fs::path prefs = dir / "prefs.sqlite";
        fs::remove(prefs);
        makeDamagedStore(prefs);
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
        // A line that is not a whole JSON value makes parse throw, and that fails the test; an
        // event spread over two lines could not pass.
        nlohmann::json j = nlohmann::json::parse(line);
        ASSERT_TRUE(j.contains("frame") && j.contains("t") && j.contains("rt") && j.contains("ev"))
            << line;
        sawScene |= j["ev"] == "scene";
    }
    // An empty or absent trace would get through the loop without one check, so the count is
    // tested separately.
    EXPECT_GT(lines, 0);
    EXPECT_TRUE(sawScene);
}

TEST_F(AppTest, ATraceThatCannotBeWrittenIsOneErrorAndAFailedExit) {
    // Refused at the start (a device is no file to replace), or lost on the way (the file
    // may grow by one block only): one line either way, quiet or not.
    struct Case {
        const char* args;
        const char* env;
        const char* says;
    } cases[] = {
        {"--trace /dev/full", "", "/dev/full"},
        {"-q --trace /dev/full", "", "/dev/full"},
        {"-q --trace TRACE", "ulimit -f 1; trap '' XFSZ;", "cannot write"},
        {"--trace TRACE", "ulimit -f 1; trap '' XFSZ;", "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env) + c.args);
        std::string args = c.args;
        if (auto at = args.find("TRACE"); at != std::string::npos)
            args.replace(at, 5, "'" + (dir / "t").string() + "'");
        Outcome r = run("--headless --game-seconds 2 " + args, c.env);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(errorLines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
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
    // A plain open of a fifo for writing waits until somebody reads, so a game that merely tried
    // the path would hang here instead of failing.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::ofstream(dir / "target") << "keep";
    fs::create_symlink(dir / "target", dir / "link");
    // One place of each kind: a special file, a link to an ordinary file, and a name in a folder
    // that does not exist.
    std::vector<std::string> places = {"fifo", "link", "missing/shot.png"};
    // Run as root the old game replaced a device node; a copy of /dev/full stands in for it.
    if (mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        places.push_back("device");
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        // symlink_status looks at the link itself and does not follow it. For the absent folder
        // the type is not_found both before and after, which also shows that nothing was created
        // there.
        fs::file_type before = fs::symlink_status(dir / place).type();
        // Refused before any window opens, so no display is needed.
        Outcome r = run("--quit-after 0.2 --prefs '" + (dir / "p.sqlite").string() +
                            "' --screenshot '" + (dir / place).string() + "'",
                        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot save a picture"), std::string::npos) << r.err;
        EXPECT_EQ(fs::symlink_status(dir / place).type(), before);
    }
    // The link could survive while the picture was written through it, so the file it points to is
    // checked as well.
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
    // Only a driver that cannot work on this machine skips the rest. A failure whose message
    // contains "invisible" is not excused and goes on to fail the check below.
    if (asked.status != 0 && asked.err.find("invisible") == std::string::npos)
        GTEST_SKIP() << "the off-screen driver does not work here: " << asked.err;
    EXPECT_EQ(asked.status, 0) << asked.err;
}

// --- saved data under two launches, and files the game may not write -----------------

// Runs as a player would, without root's right to write anything: read-only files mean
// something only then.
std::string asPlayer() {
    // setpriv replaces itself with the game, so the exit status is still the game's. Root has to
    // be shed because permission bits do not stop root from writing.
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
}

// The store's rows as the file holds them, read past the game.
std::map<std::string, std::string> rowsOf(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // Opening read-only never creates the file, so a path with no store gives an empty map and
    // leaves the folder as it was.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &q, nullptr);
        while (q && sqlite3_step(q) == SQLITE_ROW)
            rows[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
        sqlite3_finalize(q);
    }
    // SQLite usually hands back a handle even when opening fails, so the close stands outside the
    // branch; closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

// A store the game made, with values and then rows put in past its checks.
void makeStore(const fs::path& file, const std::vector<std::string>& extraSql = {}) {
    {
        // Swallows the store's messages. It is declared before the store, so it is destroyed after
        // it and is still there for anything logged while the store closes.
        struct : tvk::Log {
            void debug(std::string_view) override {}
            void error(std::string_view) override {}
        } log;
        auto store = tvk::SqlitePrefsStore::open(file.string(), log);
        // Later tests rely on these three: 42 and "Gold" must survive a cleaning, and 7 is the
        // number play counts on from.
        store->setInt("HIGHSCORE", 42);
        store->setInt("NUMBEROFGAMES", 7);
        store->setString("SHOPITEMTOUSE", "Gold");
    }
    sqlite3* db = nullptr;
    // The block above has ended, so the store is closed before this second connection opens. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const std::string& sql : extraSql)
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// The values the game wrote, as its trace tells them.
std::map<std::string, nlohmann::json> tracedWrites(const fs::path& trace) {
    std::map<std::string, nlohmann::json> out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a broken line becomes a discarded value, which is not an object,
        // and is passed over.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        // A later write to the same key replaces the earlier one, so the map ends with the last
        // value traced for each key.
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
    // Through another name for the same file too: a link, a hard link, another spelling.
    fs::create_symlink(prefs, dir / "alias.sqlite");
    fs::create_hard_link(prefs, dir / "hard.sqlite");
    for (const fs::path& name :
         {prefs, dir / "alias.sqlite", dir / "hard.sqlite", dir / "." / "prefs.sqlite"}) {
        Outcome second =
            run("--headless --autoplay --seed 3 --runs 2 --prefs '" + name.string() + "'");
        EXPECT_EQ(second.status, 1) << name << second.err;
        EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
        EXPECT_TRUE(second.out.empty());
    }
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

TEST_F(AppTest, FirstLaunchesAtOnceThroughEveryNameOfOneNewStoreLetOnePlay) {
    // One new, empty store with a link and a hard link to it.
    const fs::path prefs = dir / "prefs.sqlite";
    std::ofstream{prefs};
    fs::create_symlink(prefs, dir / "alias.sqlite");
    fs::create_hard_link(prefs, dir / "hard.sqlite");
    const fs::path names[] = {prefs, dir / "alias.sqlite", dir / "hard.sqlite"};
    constexpr int kLaunches = 12;
    std::vector<pid_t> launches;
    for (int i = 0; i < kLaunches; ++i)
        launches.push_back(start(
            "--headless --autoplay --seed 4 --runs 1000000 --prefs '" + names[i % 3].string() + "'",
            "l" + std::to_string(i)));
    // Every launch but the one that plays stops on its own.
    std::vector<int> statuses(kLaunches, -2);
    int ended = 0;
    for (int tries = 0; tries < 1200 && ended < kLaunches - 1; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < kLaunches; ++i) {
            int raw = 0;
            if (statuses[i] == -2 && waitpid(launches[i], &raw, WNOHANG) == launches[i]) {
                statuses[i] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                ++ended;
            }
        }
    }
    int refused = 0, playing = 0;
    for (int i = 0; i < kLaunches; ++i) {
        const std::string tag = "l" + std::to_string(i);
        if (statuses[i] == -2) {
            ++playing;
            kill(launches[i], SIGKILL);
            waitpid(launches[i], nullptr, 0);
            continue;
        }
        std::string err = slurp(dir / (tag + ".err"));
        EXPECT_EQ(statuses[i], 1) << err;
        refused += statuses[i] == 1 && err.find("already running") != std::string::npos;
    }
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(refused, kLaunches - 1);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    Outcome after = run("--headless --game-seconds 1 --prefs '" + prefs.string() + "'");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(errorLines(after.err), 0u) << after.err;
}

TEST_F(AppTest, NoOutputFileMayBeTheSavedData) {
    const fs::path prefs = dir / "prefs.sqlite";
    makeStore(prefs);
    fs::create_symlink(prefs, dir / "alias");
    fs::create_hard_link(prefs, dir / "hard");
    fs::create_directories(dir / "sub");
    const std::string p = prefs.string();
    struct Case {
        std::string option, path;
    } cases[] = {
        {"--trace", p},
        {"--trace", (dir / "sub" / ".." / "prefs.sqlite").string()},
        {"--trace", (dir / "alias").string()},
        {"--trace", (dir / "hard").string()},
        {"--trace", p + "-wal"},
        {"--trace", p + "-shm"},
        {"--screenshot", p},
        {"--screenshot", (dir / "hard").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.path);
        const std::string before = slurp(prefs);
        // A picture is saved by a window only; refused before it opens, it needs no display.
        const std::string session =
            c.option == "--trace" ? "--headless --autoplay --runs 2" : "--autoplay --quit-after 3";
        Outcome r = run(session + " --prefs '" + p + "' " + c.option + " '" + c.path + "'",
                        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(errorLines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("saved data"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(prefs), before);
        EXPECT_EQ(rowsOf(prefs)["HIGHSCORE"], "42");
    }
}

TEST_F(AppTest, ReadOnlySavedDataIsReadAndPlayedOnAndSaidOnce) {
    // "wal": the last games were committed to the write-ahead log and never checkpointed,
    // and the log's index is gone, as after a crash and a copy.
    for (const std::string what : {"file", "folder", "wal"}) {
        SCOPED_TRACE(what);
        const fs::path data = dir / what;
        fs::create_directories(data);
        const fs::path prefs = data / "prefs.sqlite";
        makeStore(prefs);
        int games = 7;
        if (what == "wal") {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(prefs.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db,
                                   "PRAGMA wal_autocheckpoint = 0;"
                                   "UPDATE prefs SET value = 70 WHERE key = 'NUMBEROFGAMES'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close(db);
            fs::remove(prefs.string() + "-shm");
            ASSERT_GT(fs::file_size(prefs.string() + "-wal"), 0u);
            games = 70;
        }
        const std::string before = slurp(prefs);
        // The trace goes elsewhere, where the player may write.
        const fs::path traces = dir / (what + "-trace");
        fs::create_directories(traces);
        fs::permissions(traces, fs::perms::all);
        fs::permissions(data, fs::perms::all);
        if (what == "file")
            fs::permissions(prefs,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        else
            fs::permissions(data, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
        // A store is made its owner's only; the player who launches the game below (another
        // user under root) reads it here as its owner would.
        for (const std::string& f : tvk::SqlitePrefsStore::filesOf(prefs.string())) {
            if (what != "file" && fs::exists(f))
                fs::permissions(f, fs::perms::others_read, fs::perm_options::add);
        }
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
                  games + 1)
            << "games counted on from the stored " << games;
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
    // contains only looks; the [] used for the rows above would add an empty entry for an absent
    // key.
    EXPECT_FALSE(rows.contains("LIFETIMESCORE"));
    EXPECT_FALSE(rows.contains("BOUGHTITEMS"));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
    // Once cleaned, the store opens without a word.
    Outcome again = run("--headless --game-seconds 1 --prefs '" + prefs.string() + "'");
    // Two of the four lines are gone because their rows were deleted. The odd values were read as
    // defaults but not rewritten, so each launch reports them again.
    EXPECT_EQ(errorLines(again.err), 2u) << "only the two odd values remain: " << again.err;
}

}  // namespace
