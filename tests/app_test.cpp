// Runs the real binary: the command line, the saved-data file and the trace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
    for (const char* option : {"--headless", "--seed", "--prefs", "--trace", "--language"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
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

}  // namespace
