// Runs the real binary: the command line, the saved-data file and the trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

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

    Outcome run(const std::string& args) {
        std::string cmd = std::string("'") + TAVRIK_BINARY + "' " + args + " >'" +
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
    for (const char* args :
         {"--bogus", "--seed", "--seed x", "--runs 0", "--game-seconds -1", "--headless=yes",
          "--ad-fill 1.5", "--video-fill x", "--video-outcome maybe"}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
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

}  // namespace
