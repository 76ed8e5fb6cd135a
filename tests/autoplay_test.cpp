// The bot plays the real binary headless: it must get somewhere, and a seed must replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

nlohmann::json report(const std::string& args) {
    std::string cmd = std::string("'") + TAVRIK_BINARY + "' --headless --autoplay --report " +
                      args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    if (p) pclose(p);
    return nlohmann::json::parse(out);
}

TEST(Autoplay, TheBotGoesFarAndASeedReplaysTheSameGame) {
    nlohmann::json a = report("--runs 3 --seed 1");
    nlohmann::json b = report("--runs 3 --seed 1");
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
