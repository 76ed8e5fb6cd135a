// The play-time gate and the remote flag: the stored date form with values worked out by
// hand, the gate's minute, and the flag's time rule against a real loopback HTTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/prefs/prefs_store.h"
#include "platform/services/curl_http_client.h"
#include "services/one_minute_ad.h"
#include "services/stored_date.h"
#include "services/web_plugin.h"
#include "support/harness.h"
#include "support/loopback_http.h"

namespace tvk {
namespace {

namespace sd = stored_date;
using testing::Harness;
using testing::LoopbackHttp;

// 2026-12-24 00:00:00 UTC: 739,973 days after 0001-01-01 (2025 whole years, 491 of them leap, so
// then 357 days of 2026), each 864,000,000,000 ticks.
constexpr int64_t kChristmas2026 = 639'336'672'000'000'000;
// The same midnight as Unix seconds, 20,811 days of 86,400 each. The fake clock is set in this
// form, while the stored text counts ticks from year 1.
constexpr int64_t kChristmas2026Unix = 1'798'070'400;

TEST(StoredDate, KnownValuesWorkedOutByHand) {
    EXPECT_EQ(int64_t(739'973) * 864'000'000'000, kChristmas2026);
    EXPECT_EQ(sd::kUnixEpochTicks + kChristmas2026Unix * sd::kTicksPerSecond, kChristmas2026);
    // 2^63 = 9,223,372,036,854,775,808; the local mark is the top bit of 64.
    EXPECT_EQ(sd::format(kChristmas2026), "-8584035364854775808");
    EXPECT_EQ(sd::format(sd::kUnixEpochTicks), "-8602016068854775808");

    FakeClock clock(kChristmas2026Unix);
    EXPECT_EQ(sd::nowUtcTicks(clock), kChristmas2026);
    clock.advanceMicroseconds(1);
    EXPECT_EQ(sd::nowUtcTicks(clock), kChristmas2026 + 10);
}

TEST(StoredDate, ReadsEveryMarkAndRefusesWhatIsNotTheForm) {
    const int64_t hour = 3600 * sd::kTicksPerSecond;
    const std::string utcMarked = std::to_string(kChristmas2026 | int64_t(sd::kUtcMark));
    const std::string unmarked = std::to_string(kChristmas2026);
    // offsetSeconds is how far the device stands east of UTC, and it shifts unmarked text only:
    // with 3600 the unmarked midnight becomes 23:00 UTC the day before, while the marked texts
    // come back as they were. A utc without a value means the text must be refused.
    struct Case {
        std::string text;
        int64_t offsetSeconds;
        std::optional<int64_t> utc;
    };
    const Case cases[] = {
        {"-8584035364854775808", 0, kChristmas2026},
        {"-8584035364854775808", 3600, kChristmas2026},  // local-marked: UTC already
        {" -8584035364854775808\n", 0, kChristmas2026},
        {utcMarked, 3600, kChristmas2026},
        {unmarked, 3600, kChristmas2026 - hour},  // a wall time one hour east of UTC
        {unmarked, -7200, kChristmas2026 + 2 * hour},
        {"0", 0, 0},
        {"-9223372036854775808", 0, 0},  // local, 0001-01-01 00:00
        {"3155378975999999999", 0, sd::kMaxTicks},
        {"3155378976000000000", 0, std::nullopt},  // after 9999-12-31
        {std::to_string(sd::kMaxTicks + 1 + int64_t(sd::kUtcMark)), 0, std::nullopt},
        {"-1", 0, 864'000'000'000 - 1},  // local, just before 0001-01-01: wraps into its day
        {"", 0, std::nullopt},
        {"   ", 0, std::nullopt},
        {"abc", 0, std::nullopt},
        {"12x", 0, std::nullopt},
        {"--5", 0, std::nullopt},
        {"+-5", 0, std::nullopt},
        {"1.5", 0, std::nullopt},
        {"99999999999999999999", 0, std::nullopt},
        {"-99999999999999999999", 0, std::nullopt},
        {"\xff\xfe\x31", 0, std::nullopt},
        {"\xef\xbc\x91\xef\xbc\x92", 0, std::nullopt},  // full-width digits
        {std::string(100000, '7'), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sd::parse(c.text, c.offsetSeconds), c.utc) << "'" << c.text.substr(0, 40) << "'";
    }
    // What the game writes reads back as the same moment, wherever the device is.
    for (int64_t ticks : {kChristmas2026, sd::kUnixEpochTicks, int64_t(0), sd::kMaxTicks}) {
        EXPECT_EQ(sd::parse(sd::format(ticks), 0), ticks);
    }
}

// ---- the gate ----

struct GateFixture : ::testing::Test {
    GateFixture() {
        h.load("Gate", [](Engine& e) { e.createObject("Gate")->addComponent<OneMinuteAd>(); });
        gate = h.findComponent<OneMinuteAd>();
        h.clock().setUtcSeconds(kChristmas2026Unix);
    }
    std::string stored() { return h.prefs().getString(OneMinuteAd::kLastYesKey); }
    Harness h;
    OneMinuteAd* gate = nullptr;
};

// The age is measured from the last yes, and a no leaves that moment alone: had the no at 60 s
// been stored, the call at 61 s would see an age of 1 s and refuse.
TEST_F(GateFixture, YesAtMostOncePerMinute) {
    EXPECT_TRUE(gate->showAd());
    EXPECT_EQ(stored(), "-8584035364854775808");
    h.clock().advance(30);
    EXPECT_FALSE(gate->showAd());
    EXPECT_TRUE(h.log().contains("Second passed= 30"));
    h.clock().advance(30);
    EXPECT_FALSE(gate->showAd());  // 60 is not more than 60
    h.clock().advance(1);
    EXPECT_TRUE(gate->showAd());  // 61 s after the first yes
    EXPECT_EQ(stored(), sd::format(sd::nowUtcTicks(h.clock())));
    // Fractions count: 60.5 is more than 60, though the same age cut to whole seconds would give a
    // no.
    h.clock().advanceMicroseconds(60'500'000);
    EXPECT_TRUE(gate->showAd());
    EXPECT_TRUE(h.log().contains("Second passed= 60.5"));
}

// A negative age is below the minute, so it gives a no and the later moment stays stored. Going
// forward by 3,660 s brings the age from -3,600 to 60, still a no, and one second more makes it
// 61.
TEST_F(GateFixture, AClockSetBackAnswersNoUntilAMinuteAfterTheStoredMoment) {
    EXPECT_TRUE(gate->showAd());
    h.clock().advance(-3600);
    EXPECT_FALSE(gate->showAd());
    EXPECT_TRUE(h.log().contains("Second passed= -3600"));
    h.clock().advance(3600 + 60);
    EXPECT_FALSE(gate->showAd());
    h.clock().advance(1);
    EXPECT_TRUE(gate->showAd());
}

// The clock stands still through the loop, so an age taken from the round before would be 0 and
// refused; the yes comes from the text just put in. "-1" does read as a moment, at the end of the
// first day of year 1, and gets its yes by age.
TEST_F(GateFixture, GarbageStoredCountsAsNoYesYet) {
    for (const char* text :
         {"", "garbage", "-1", "\xff\xff", "12345678901234567890123", "3155378976000000000"}) {
        h.prefs().setString(OneMinuteAd::kLastYesKey, text);
        EXPECT_TRUE(gate->showAd()) << text;
        EXPECT_EQ(stored(), sd::format(sd::nowUtcTicks(h.clock()))) << text;
    }
    // The far past is a real moment, long ago: yes.
    h.prefs().setString(OneMinuteAd::kLastYesKey, "-9223372036854775808");
    EXPECT_TRUE(gate->showAd());
}

// ---- the remote flag ----

struct FlagFixture : ::testing::Test {
    // The timeouts are short so that a failing fetch ends well inside the five seconds
    // waitForAnswer allows.
    FlagFixture() {
        HttpLimits limits;
        limits.connectTimeoutMs = 500;
        limits.totalTimeoutMs = 1000;
        h.rt.http = std::make_unique<CurlHttpClient>(limits);
        std::string error;
        h.rt.install("", &error);
        h.load("Flag", [](Engine& e) { e.createObject("Flag")->addComponent<WebPlugin>(); });
        flag = h.findComponent<WebPlugin>();
        flag->endpoint = server.base();
        h.clock().setUtcSeconds(kChristmas2026Unix);
    }
    // Steps frames, in real time, until the fetch has been logged.
    bool waitForAnswer() {
        // True means a fetch has ended, not that it worked: the prefix matches both "WWW Ok!: "
        // and "WWW Error: ". A line left from an earlier fetch would match at once, so a test that
        // fetches again clears the log first. The deadline uses the steady clock because the
        // game's clock is a fake set by hand.
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            for (const std::string& line : h.log().texts()) {
                if (line.rfind("WWW ", 0) == 0) return true;
            }
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::string cached() { return h.prefs().getString(WebPlugin::kSavedValueKey); }

    // Members are destroyed in reverse order, so the harness, with its HTTP client, is gone before
    // the server it talks to.
    LoopbackHttp server;
    Harness h;
    WebPlugin* flag = nullptr;
};

// Without a readable last-check moment there is no age to judge, so AppMod answers from the cache
// and stores the present moment; text that is no date counts as none. The 30 steps give a wrongly
// started fetch a chance to show in the hits.
TEST_F(FlagFixture, FirstCallAnswersFromTheCacheWithoutAFetch) {
    EXPECT_FALSE(flag->AppMod());
    EXPECT_EQ(h.prefs().getString(WebPlugin::kLastCheckedKey), "-8584035364854775808");
    h.prefs().setString(WebPlugin::kSavedValueKey, "1");
    h.prefs().setString(WebPlugin::kLastCheckedKey, "not a date");
    EXPECT_TRUE(flag->AppMod());
    h.step(30);
    EXPECT_EQ(server.hits(), 0);
}

// Ages run from the stored last check: 5 s starts a fetch, 3,600 s reads the cache, and 3,600 +
// 86,401 = 90,001 s starts a fetch again. The call does not wait for the fetch and returns the
// value held from before.
TEST_F(FlagFixture, TheTimeRuleAndTheAnswerOfAFetch) {
    flag->bundleIdentifier = "on";
    EXPECT_FALSE(flag->AppMod());  // first call
    h.clock().advance(5);
    EXPECT_FALSE(flag->AppMod());  // a fetch starts; the answer is still the one in memory
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(server.hits(), 1);
    EXPECT_TRUE(h.log().contains("WWW Ok!: 1"));
    EXPECT_TRUE(flag->SavedZEKAppModValue);
    EXPECT_EQ(cached(), "1");
    EXPECT_EQ(h.prefs().getString(WebPlugin::kLastCheckedKey),
              sd::format(sd::nowUtcTicks(h.clock())));

    h.clock().advance(3600);  // an hour after the last check: the cache answers
    h.prefs().setString(WebPlugin::kSavedValueKey, "0");
    EXPECT_FALSE(flag->AppMod());
    h.step(30);
    EXPECT_EQ(server.hits(), 1);

    h.clock().advance(86401);  // over a day after the last check (the cache read kept it)
    // Without the clear, waitForAnswer would return on the first fetch's line. The hit count is
    // what shows a second fetch, as the cache already held "0".
    h.log().clear();
    flag->bundleIdentifier = "off";
    EXPECT_FALSE(flag->AppMod());
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(server.hits(), 2);
    EXPECT_EQ(cached(), "0");
}

TEST_F(FlagFixture, OnlyABodyOfExactlyOneTurnsTheFlagOn) {
    struct Case {
        const char* id;
        const char* logged;
        bool on;
    };
    // The identifier picks the loopback server's answer. The body is compared as text, so "true"
    // leaves the flag off, and a body other than "1" is cached as "0".
    const Case cases[] = {{"on", "WWW Ok!: 1", true},
                          {"off", "WWW Ok!: 0", false},
                          {"true", "WWW Ok!: true", false},
                          {"empty", "WWW Ok!: ", false}};
    for (const Case& c : cases) {
        h.log().clear();
        flag->bundleIdentifier = c.id;
        // A last check at this very moment gives an age of 0, which leads to a fetch as 5 s does;
        // with no date stored, the first round would answer from the cache instead.
        h.prefs().setString(WebPlugin::kLastCheckedKey, sd::format(sd::nowUtcTicks(h.clock())));
        flag->AppMod();
        ASSERT_TRUE(waitForAnswer()) << c.id;
        EXPECT_TRUE(h.log().contains(c.logged)) << c.id;
        EXPECT_EQ(flag->SavedZEKAppModValue, c.on) << c.id;
        EXPECT_EQ(cached(), c.on ? "1" : "0") << c.id;
    }
}

// The failure path: "1" cached, the error logged, the answer in memory unchanged until the
// cache is next read.
TEST_F(FlagFixture, AFailedFetchCachesOneAndLeavesTheAnswerInMemory) {
    // The request path is added after the endpoint, so the closing # turns it into a fragment,
    // which is not sent, and the server sees just /status/500. That case fails by its status, the
    // closed port by its connection.
    const std::string endpoints[] = {
        "",  // no service configured
        "http://127.0.0.1:" + std::to_string(testing::closedPort()),
        server.base() + "/status/500#",
    };
    for (const std::string& endpoint : endpoints) {
        h.log().clear();
        flag->endpoint = endpoint;
        // Memory and cache both start the round as off, so the "1" found after the fetch was put
        // there by this round's failure, not by the one before.
        flag->SavedZEKAppModValue = false;
        h.prefs().setString(WebPlugin::kSavedValueKey, "0");
        h.prefs().setString(WebPlugin::kLastCheckedKey, sd::format(sd::nowUtcTicks(h.clock())));
        EXPECT_FALSE(flag->AppMod()) << endpoint;
        ASSERT_TRUE(waitForAnswer()) << endpoint;
        std::vector<std::string> lines = h.log().texts();
        bool logged = false;
        // The prefix is 11 characters long, so a longer line carries a reason after it.
        for (const std::string& l : lines)
            logged |= l.rfind("WWW Error: ", 0) == 0 && l.size() > 11;
        EXPECT_TRUE(logged) << endpoint;
        EXPECT_EQ(cached(), "1") << endpoint;
        EXPECT_FALSE(flag->SavedZEKAppModValue) << endpoint;
        h.clock().advance(3600);
        EXPECT_TRUE(flag->AppMod()) << endpoint;  // the cache, read an hour later
    }
}

TEST_F(FlagFixture, TheRequestAddressAndAnIdentifierThatCannotAddQueryFields) {
    flag->endpoint = "http://flags.example.org";
    EXPECT_EQ(flag->requestUrl(),
              "http://flags.example.org/appmod/appmodvalue.php?bundleid=com.ZelvantoriumKordFree");
    flag->bundleIdentifier = "a&admin=1 #x/ü";
    EXPECT_EQ(flag->requestUrl(),
              "http://flags.example.org/appmod/appmodvalue.php?bundleid="
              "a%26admin%3D1%20%23x%2F%C3%BC");

    // The server sees one field, holding the identifier as given.
    flag->endpoint = server.base();
    // Left unescaped, this would add a second field asking for the answer that "on" gives. The
    // server echoes the query it received, which shows one field; that body is not "1", so "0" is
    // cached.
    flag->bundleIdentifier = "x&bundleid=on";
    h.prefs().setString(WebPlugin::kLastCheckedKey, sd::format(sd::nowUtcTicks(h.clock())));
    flag->AppMod();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_TRUE(h.log().contains("WWW Ok!: bundleid=x%26bundleid%3Don"));
    EXPECT_EQ(cached(), "0");
}

TEST_F(FlagFixture, AFetchWhoseObjectIsGoneStoresNothing) {
    flag->bundleIdentifier = "on";
    h.prefs().setString(WebPlugin::kLastCheckedKey, sd::format(sd::nowUtcTicks(h.clock())));
    flag->AppMod();
    flag->gameObject().setActive(false);
    auto start = std::chrono::steady_clock::now();
    // No log line is expected, so waitForAnswer cannot serve here; a fixed 300 ms of frames gives
    // the loopback answer, which would have stored "1", time to arrive.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(cached(), "");
    EXPECT_FALSE(h.log().contains("WWW Ok!: 1"));
}

}  // namespace
}  // namespace tvk
