// The bot plays the real binary headless: it must get somewhere, and a seed must replay.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Runs the game and reads its report; a run that fails shows how it ended and what it
// wrote to stderr (a sanitizer's report, an engine's error), not just a report that won't parse.
void report(const std::string& args, nlohmann::json& json) {
    char errPath[] = "/tmp/tavrik-autoplay-XXXXXX";
    int fd = mkstemp(errPath);
    ASSERT_GE(fd, 0) << "no file for the game's stderr";
    close(fd);
    std::string cmd = std::string("'") + TAVRIK_BINARY + "' --headless --autoplay --report " +
                      args + " 2>'" + errPath + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr) << cmd;
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int status = pclose(p);
    std::ifstream errFile(errPath);
    std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    unlink(errPath);

    std::string ended = WIFEXITED(status)     ? "exit status " + std::to_string(WEXITSTATUS(status))
                        : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "wait status " + std::to_string(status);
    ASSERT_EQ(ended, "exit status 0") << cmd << "\nstderr:\n" << err;
    json = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << cmd << "\nwrote no report; stdout:\n"
                                      << out << "\nstderr:\n"
                                      << err;
}

TEST(Autoplay, TheBotGoesFarAndASeedReplaysTheSameGame) {
    nlohmann::json a, b;
    ASSERT_NO_FATAL_FAILURE(report("--runs 3 --seed 1", a));
    ASSERT_NO_FATAL_FAILURE(report("--runs 3 --seed 1", b));
    EXPECT_EQ(a["runs"], 3);
    EXPECT_GE(a["median_distance"].get<double>(), 150);
    for (const char* key : {"smash", "outer", "miss"})
        EXPECT_GT(a["rings"][key], 0) << key;
    EXPECT_GT(a["level_passes"], 0);
    EXPECT_GT(a["interstitials_shown"], 0);
    EXPECT_GE(a["video_coins"], 75);
    // Everything but the wall clock is the same, line for line.
    for (nlohmann::json* r : {&a, &b}) {
        r->erase("wall_seconds");
        r->erase("speedup");
    }
    EXPECT_EQ(a, b);
}

}  // namespace
