// The outside services under the game: opening addresses, HTTP against a real loopback
// server (good answers and the faults a remote service can show), and the clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/memory_log.h"
#include "platform/services/curl_http_client.h"
#include "platform/services/null_http_client.h"
#include "platform/services/recorded_url_opener.h"
#include "platform/services/spawn_url_opener.h"
#include "support/loopback_http.h"

namespace fs = std::filesystem;

namespace tvk {
namespace {

using testing::LoopbackHttp;

// ---- open a URL ----

// Taken while the test program's statics are made, before main.
const std::chrono::steady_clock::time_point g_beforeMain = std::chrono::steady_clock::now();

// The two readings are checked against a second measure of the process's age, the time since
// `g_beforeMain`, and then against each other across a sleep.
TEST(ProcessClock, CountsFromBeforeMainAndRuns) {
    // Read before `a`, so a delay between the two readings can only make `a` larger and never
    // upsets the lower bound below.
    double sinceStatics =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g_beforeMain).count();
    double a = secondsSinceProcessStart();
    // The process began before its statics, by no more than a test program's start-up; the
    // system keeps the start in hundredths of a second.
    EXPECT_GE(a, sinceStatics - 0.011);
    EXPECT_LT(a, sinceStatics + 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double b = secondsSinceProcessStart();
    // `sleep_for` waits at least 20 ms, so 0.019 leaves a millisecond of slack. It can be tighter
    // than the 0.011 above because a difference of two readings does not carry the rounding of the
    // start time.
    EXPECT_GE(b - a, 0.019);
    EXPECT_LT(b - a, 5);
}

// The rule is on form alone: an http or https scheme in either case, a host that is not empty, and
// no blank or control character anywhere. Quotes, semicolons and backticks pass, so whoever opens
// the address must hand it on without a shell.
TEST(UrlOpener, OnlyWebAddressesWithAHostAndNoBlanks) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/tavrik", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a?b=c&d=%20", true},
        {"https://example.org/it's;$(rm${IFS}-rf${IFS}~)`x`\"q\"", true},  // one argument, no shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"", false},
        {"example.org", false},
        {"-https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nrm -rf ~", false},
        {"https://example.org/\t", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOpenableUrl(c.url), c.ok) << c.url;
}

// The refused address holds a newline on purpose: one refusal must stay one line in the log, so
// the text may not be copied into it raw.
TEST(UrlOpener, RecordedOpenerKeepsWhatItOpensAndLogsOneLinePerRefusal) {
    MemoryLog log;
    RecordedUrlOpener opener(&log);
    EXPECT_TRUE(opener.open("https://example.org/page"));
    EXPECT_FALSE(opener.open("file:///etc/passwd\nsecond line"));
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://example.org/page"});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);
}

// A stand-in for xdg-open on the PATH that writes each argument it got on its own line.
class SpawnFixture : public ::testing::Test {
  protected:
    // The process id in the folder's name keeps test programs that run at the same time apart. The
    // folder goes in front of the old PATH rather than replacing it, because the script itself
    // still needs to find `mv`.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavrik-open-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ofstream script(dir_ / "fake-open");
        // Each argument is followed by a `--` line, so one argument x gives "x\n--\n" and a split
        // one would show extra separators. The script writes to a `.tmp` name and renames it, so a
        // reader that finds `args` finds it complete.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \""
               << (dir_ / "args").string() << ".tmp\"\nmv \"" << (dir_ / "args").string()
               << ".tmp\" \"" << (dir_ / "args").string() << "\"\n";
        // Closed before it is run: this flushes the text, and Linux refuses to execute a file that
        // is still open for writing.
        script.close();
        fs::permissions(dir_ / "fake-open", fs::perms::owner_all);
        // Copied into a string at once, since the later `setenv` may invalidate the pointer; a
        // null result becomes an empty string because `std::string` cannot be built from null.
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }
    // The arguments the helper received, once it has written them.
    std::optional<std::string> argumentsSeen(SpawnUrlOpener& opener) {
        // Up to 400 tries 5 ms apart give the helper about two seconds. The opener is polled on
        // each try, as the game's frame loop would do.
        for (int i = 0; i < 400; ++i) {
            opener.poll();
            std::ifstream in(dir_ / "args");
            if (in) {
                std::string all((std::istreambuf_iterator<char>(in)), {});
                // Removed once read, so a later call waits for the next helper's output and cannot
                // return this one again.
                fs::remove(dir_ / "args");
                return all;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    fs::path dir_;
    std::string oldPath_;
};

TEST_F(SpawnFixture, AddressReachesTheHelperAsOneArgumentAndNoShellRunsIt) {
    MemoryLog log;
    SpawnUrlOpener opener(log, "fake-open");
    fs::path marker = dir_ / "pwned";
    // `${IFS}` takes the place of blanks, which would get the address refused before any helper
    // started. A shell that evaluated the quote break, the `$(...)` or the backticks would run
    // `touch` and create the marker file.
    const std::string nasty = "https://example.org/a';touch${IFS}" + marker.string() +
                              ";'$(touch${IFS}" + marker.string() + ")`touch${IFS}" +
                              marker.string() + "`\"&|<>";
    ASSERT_TRUE(opener.open(nasty));
    std::optional<std::string> seen = argumentsSeen(opener);
    ASSERT_TRUE(seen);
    // The whole address followed by a single separator: it arrived unchanged and as one argument.
    EXPECT_EQ(*seen, nasty + "\n--\n");
    EXPECT_FALSE(fs::exists(marker));

    // Refused addresses never start the helper.
    EXPECT_FALSE(opener.open("https://example.org/\n; touch " + marker.string()));
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    // One line for each of the two refusals; the opening that worked logged nothing.
    EXPECT_EQ(log.lines().size(), 2u);
    // The finished helper is reaped.
    for (int i = 0; i < 400 && opener.running() > 0; ++i) {
        // The script renames its output just before it ends, so its process may still be alive
        // when the arguments have been read. Polling goes on until its exit has been noticed.
        opener.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(opener.running(), 0u);
}

TEST_F(SpawnFixture, AFolderReachesTheHelperAsOneArgumentOnlyWhenItIsOne) {
    MemoryLog log;
    SpawnUrlOpener opener(log, "fake-open");
    // Blanks and shell characters are legal in a folder's name, so unlike a web address this path
    // must be accepted and passed on as it is.
    fs::path odd = dir_ / "shares; touch $(echo x) 'quoted'";
    fs::create_directories(odd);
    ASSERT_TRUE(opener.openFolder(odd.string()));
    std::optional<std::string> seen = argumentsSeen(opener);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, odd.string() + "\n--\n");

    // Relative, missing, a file, a control character: never handed on.
    std::ofstream(dir_ / "file") << "x";
    for (std::string bad : {std::string("shares"), (dir_ / "missing").string(),
                            (dir_ / "file").string(), odd.string() + "\n"}) {
        EXPECT_FALSE(opener.openFolder(bad)) << bad;
    }
    // Four refused paths, one line each, and none for the folder that was opened.
    EXPECT_EQ(log.lines().size(), 4u);
}

// The address itself is fine here, so the false result and the log line come from failing to start
// the program.
TEST_F(SpawnFixture, AMissingHelperIsLoggedNotFatal) {
    MemoryLog log;
    SpawnUrlOpener opener(log, "no-such-helper-anywhere");
    EXPECT_FALSE(opener.open("https://example.org"));
    EXPECT_EQ(log.lines().size(), 1u);
}

// The caller hears how each opening ended, once and never inside its own call: a helper that
// exits with an error is a failure as much as a refusal or a helper that cannot start.
TEST_F(SpawnFixture, EveryOpeningIsAnsweredOnceFromAPollWithTheHelpersExit) {
    std::ofstream(dir_ / "fail-open") << "#!/bin/sh\nexit 3\n";
    // A file made by `ofstream` has no execute permission, and without it the row would test a
    // helper that cannot start instead of one that exits with 3.
    fs::permissions(dir_ / "fail-open", fs::perms::owner_all);
    struct Case {
        const char* helper;
        std::string target;
        bool folder;
        bool opened;
    };
    const Case cases[] = {
        {"fake-open", "https://example.org/page", false, true},
        {"fake-open", dir_.string(), true, true},
        {"fail-open", "https://example.org/page", false, false},
        {"fail-open", dir_.string(), true, false},
        {"fake-open", "file:///etc/passwd", false, false},
        {"fake-open", (dir_ / "missing").string(), true, false},
        {"no-such-helper-anywhere", "https://example.org/page", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.helper) + " " + c.target);
        MemoryLog log;
        SpawnUrlOpener opener(log, c.helper);
        // Keeps every answer instead of the last one, so a callback that ran twice would make the
        // list too long for the comparison below.
        std::vector<bool> answers;
        auto done = [&answers](bool opened) { answers.push_back(opened); };
        if (c.folder)
            opener.openFolder(c.target, done);
        else
            opener.open(c.target, done);
        // Holds for refusals too: `open` already knows the outcome, yet the callback waits for a
        // poll, so callers never have to cope with being re-entered.
        EXPECT_TRUE(answers.empty()) << "not inside the call";
        for (int i = 0; i < 400 && answers.empty(); ++i) {
            opener.poll();
            if (answers.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more poll after the answer gives a repeated callback the chance to show itself.
        opener.poll();
        EXPECT_EQ(answers, std::vector<bool>{c.opened});
        // Refusal, failed start and failing exit each leave exactly one line; success leaves none.
        EXPECT_EQ(log.lines().size(), c.opened ? 0u : 1u);
    }
}

// ---- HTTP ----

struct Fetched {
    // Stays empty when `fetch` gives up waiting, which tells "no answer" apart from an answer that
    // reports a failure.
    std::optional<HttpResult> result;
    double seconds = 0;      // wall time until the callback
    double longestPoll = 0;  // the slowest single poll, in seconds
    bool calledInsideGet = false;
};

// Sends one request and polls the client until the callback has run or `giveUpAfter` seconds have
// passed. `patch` counts only together with `post`; without a post a GET is sent.
Fetched fetch(CurlHttpClient& client, const std::string& url, double giveUpAfter = 8,
              const HttpPost* post = nullptr, bool patch = false) {
    Fetched f;
    // True until the request call has returned. The callback copies it, so a client that answered
    // from within `get`, `post` or `patch` is found out.
    bool inside = true;
    auto start = std::chrono::steady_clock::now();
    auto done = [&](const HttpResult& r) {
        f.calledInsideGet = inside;
        f.result = r;
    };
    if (post && patch)
        client.patch(url, *post, done);
    else if (post)
        client.post(url, *post, done);
    else
        client.get(url, done);
    inside = false;
    for (;;) {
        // Only the poll lies between the two time stamps, so the 2 ms sleep does not count towards
        // `longestPoll`. `seconds` runs from before the request was made.
        auto before = std::chrono::steady_clock::now();
        client.poll();
        auto after = std::chrono::steady_clock::now();
        f.longestPoll =
            std::max(f.longestPoll, std::chrono::duration<double>(after - before).count());
        f.seconds = std::chrono::duration<double>(after - start).count();
        if (f.result || f.seconds > giveUpAfter) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return f;
}

TEST(Http, GetsTheBodyOfAGoodAnswer) {
    LoopbackHttp server;
    CurlHttpClient client;
    // "0" is in the list because it is a good answer like the others: success depends on the
    // transfer, not on what the body says. The escaped blank comes back decoded.
    for (const char* body : {"1", "0", "true", "hello%20world"}) {
        Fetched f = fetch(client, server.base() + "/body/" + body);
        ASSERT_TRUE(f.result) << body;
        EXPECT_FALSE(f.calledInsideGet);
        EXPECT_TRUE(f.result->ok) << f.result->error;
        EXPECT_EQ(f.result->body, std::string(body) == "hello%20world" ? "hello world" : body);
    }
    // An empty body with a good status is still a success, so callers must look at `ok` and not at
    // whether the body is empty.
    Fetched empty = fetch(client, server.base() + "/appmod/appmodvalue.php?bundleid=empty");
    ASSERT_TRUE(empty.result);
    EXPECT_TRUE(empty.result->ok);
    EXPECT_EQ(empty.result->body, "");
}

TEST(Http, FollowsUpToThreeRedirectsOnly) {
    LoopbackHttp server;
    CurlHttpClient client;
    // `/hop/3` reaches its "1" after exactly three redirects, the last number allowed; `/hop/4`
    // needs one more and must fail with an error text.
    Fetched three = fetch(client, server.base() + "/hop/3");
    ASSERT_TRUE(three.result);
    EXPECT_TRUE(three.result->ok) << three.result->error;
    EXPECT_EQ(three.result->body, "1");
    Fetched four = fetch(client, server.base() + "/hop/4");
    ASSERT_TRUE(four.result);
    EXPECT_FALSE(four.result->ok);
    EXPECT_FALSE(four.result->error.empty());
}

// Each fault ends within its limit, fails with an error text, and no poll blocks the frame.
TEST(Http, FaultsEndInTimeWithAnErrorAndNeverBlockAFrame) {
    LoopbackHttp server;
    testing::SilentPort silent;
    HttpLimits limits;
    // Far shorter than the 8 seconds `fetch` waits, so an answer that comes late is measured and
    // reported as late instead of as missing.
    limits.connectTimeoutMs = 500;
    limits.totalTimeoutMs = 1000;
    CurlHttpClient client(limits);
    struct Case {
        std::string name;
        std::string url;
    };
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/"},
        {"never answers", "http://127.0.0.1:" + std::to_string(silent.port()) + "/"},
        {"slow, byte by byte", server.base() + "/slow"},
        {"10 MB body", server.base() + "/big"},
        {"redirect to file:", server.base() + "/to-file"},
        {"closed mid-body", server.base() + "/cut"},
        {"not found", server.base() + "/status/404"},
        {"server error", server.base() + "/status/500"},
    };
    // One client serves all the rows, so a failed transfer must leave nothing behind that would
    // spoil the next one.
    for (const Case& c : cases) {
        Fetched f = fetch(client, c.url);
        ASSERT_TRUE(f.result) << c.name << ": no answer after " << f.seconds << " s";
        EXPECT_FALSE(f.result->ok) << c.name;
        EXPECT_FALSE(f.result->error.empty()) << c.name;
        // Empty even where part of the body had arrived, as with the slow and the cut answers: a
        // caller never sees half a body.
        EXPECT_TRUE(f.result->body.empty()) << c.name;
        // The total limit of 1 s plus 0.75 s of slack for a busy machine.
        EXPECT_LT(f.seconds, 1.0 + 0.75) << c.name;
        EXPECT_LT(f.longestPoll, 0.05) << c.name;
        EXPECT_EQ(client.inFlight(), 0u) << c.name;
    }
}

TEST(Http, ABodyOverTheCapIsAnErrorAtTheDefaultLimits) {
    LoopbackHttp server;
    CurlHttpClient client;
    Fetched f = fetch(client, server.base() + "/big");
    ASSERT_TRUE(f.result);
    EXPECT_FALSE(f.result->ok);
    // The error text names the cap in bytes, 65536 or 64 KiB, so the log shows which limit was
    // hit.
    EXPECT_NE(f.result->error.find("65536"), std::string::npos) << f.result->error;
}

TEST(Http, OnlyHttpAndHttpsAreAsked) {
    CurlHttpClient client;
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/", "", "/appmod/x.php", "gopher://127.0.0.1/"}) {
        Fetched f = fetch(client, url);
        ASSERT_TRUE(f.result) << url;
        // These are turned down without asking any server, yet the answer still comes from a poll,
        // as it does for real requests.
        EXPECT_FALSE(f.calledInsideGet);
        EXPECT_FALSE(f.result->ok) << url;
        EXPECT_FALSE(f.result->error.empty()) << url;
    }
}

TEST(Http, PostsItsBodyAndHeadersAndReadsTheAnswer) {
    LoopbackHttp server;
    CurlHttpClient client;
    HttpPost post;
    // The zero byte and 0xff show that the body is sent by length. Built from the bare pointer,
    // the string would stop after "TVK"; `sizeof bytes - 1` keeps all 12 bytes and drops only the
    // terminator.
    const char bytes[] = "TVK\0\x01\xff bytes";
    post.body = std::string(bytes, sizeof bytes - 1);
    post.headers.push_back({"Authorization", "Bearer abc123"});
    Fetched f = fetch(client, server.base() + "/echo", 8, &post);
    ASSERT_TRUE(f.result);
    EXPECT_FALSE(f.calledInsideGet);
    ASSERT_TRUE(f.result->ok) << f.result->error;
    EXPECT_EQ(f.result->status, 201);
    // The echo gives back method, content type, authorization and body. The test sets no content
    // type, so `application/octet-stream` is what the client sends by itself.
    EXPECT_EQ(f.result->body, "POST\napplication/octet-stream\nBearer abc123\n" + post.body);
    // A GET on the same client right after the POST: it must go out as a plain GET with its own
    // status, not inherit anything from the request before.
    EXPECT_EQ(fetch(client, server.base() + "/body/1").result->status, 200);

    // A PATCH sends the same, under its own method.
    Fetched patched = fetch(client, server.base() + "/echo", 8, &post, true);
    ASSERT_TRUE(patched.result);
    EXPECT_FALSE(patched.calledInsideGet);
    ASSERT_TRUE(patched.result->ok) << patched.result->error;
    EXPECT_EQ(patched.result->body, "PATCH\napplication/octet-stream\nBearer abc123\n" + post.body);
}

// A POST keeps the GET's limits and says which status refused it.
TEST(Http, PostFaultsEndInTimeWithTheirStatus) {
    LoopbackHttp server;
    testing::SilentPort silent;
    HttpLimits limits;
    limits.connectTimeoutMs = 500;
    limits.totalTimeoutMs = 1000;
    CurlHttpClient client(limits);
    struct Case {
        std::string name;
        std::string url;
        // Zero means that no usable answer came. That includes the 10 MB body, which is broken off
        // at the cap, and the address that was never asked.
        long status;
    };
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/", 0},
        {"never answers", "http://127.0.0.1:" + std::to_string(silent.port()) + "/", 0},
        {"10 MB body", server.base() + "/big", 0},
        {"too large", server.base() + "/status/413", 413},
        {"too many", server.base() + "/status/429", 429},
        {"server error", server.base() + "/status/503", 503},
        {"not http", "file:///etc/passwd", 0},
    };
    HttpPost post;
    post.body = "x";
    for (const Case& c : cases) {
        Fetched f = fetch(client, c.url, 8, &post);
        ASSERT_TRUE(f.result) << c.name;
        EXPECT_FALSE(f.result->ok) << c.name;
        EXPECT_FALSE(f.result->error.empty()) << c.name;
        EXPECT_TRUE(f.result->body.empty()) << c.name;
        // A refusing status reaches the caller as a number, so 413 and 429 can be handled
        // differently without reading the error text.
        EXPECT_EQ(f.result->status, c.status) << c.name;
        // The refusing answer's own body, which says why, is kept apart.
        EXPECT_EQ(f.result->errorBody, c.status ? "status body" : "") << c.name;
        EXPECT_LT(f.seconds, 1.75) << c.name;
        EXPECT_LT(f.longestPoll, 0.05) << c.name;
    }
}

// A line break in the value would start a second header, a name may hold no blank and may not be
// empty, and a zero byte would end the text early. The last row gives its length, 3, because the
// literal alone would be cut to "a".
TEST(Http, AHeaderThatWouldBreakItsLineIsNeverSent) {
    LoopbackHttp server;
    CurlHttpClient client;
    for (HttpHeader h :
         {HttpHeader{"Authorization", "Bearer x\r\nX-Evil: 1"}, HttpHeader{"Bad Name", "v"},
          HttpHeader{"", "v"}, HttpHeader{"Authorization", std::string("a\0b", 3)}}) {
        HttpPost post;
        post.headers.push_back(h);
        for (bool patch : {false, true}) {
            Fetched f = fetch(client, server.base() + "/echo", 8, &post, patch);
            ASSERT_TRUE(f.result);
            EXPECT_FALSE(f.calledInsideGet);
            EXPECT_FALSE(f.result->ok) << h.name;
        }
    }
    // Four headers by two methods make eight requests, and none reached the server: the check
    // comes before anything is sent.
    EXPECT_EQ(server.hits(), 0);
}

TEST(Http, NullClientFailsAtTheNextPollNeverInsideTheCall) {
    NullHttpClient client;
    std::optional<HttpResult> got;
    client.get("http://example.org/", [&](const HttpResult& r) { got = r; });
    EXPECT_FALSE(got);
    client.poll();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_FALSE(got->error.empty());
}

TEST(Http, ADestroyedClientDropsItsCallbacks) {
    LoopbackHttp server;
    // Declared outside the block so that it outlives the client; a callback made from the
    // destructor would still be recorded.
    bool called = false;
    {
        CurlHttpClient client;
        client.get(server.base() + "/slow", [&](const HttpResult&) { called = true; });
        // Gets the transfer under way, so the client is destroyed with a request in flight and not
        // merely queued.
        client.poll();
    }
    EXPECT_FALSE(called);
}

// ---- clocks ----

TEST(Clocks, FakeClockKeepsTheFractionAndFloorsWholeSeconds) {
    // Starts at 100 s UTC with local time 3600 s ahead. Adding 900,000 microseconds gives 100.9 s,
    // which still reads as 100 whole seconds, and as 3700 local.
    FakeClock clock(100, 3600);
    clock.advanceMicroseconds(900'000);
    EXPECT_EQ(clock.utcSeconds(), 100);
    EXPECT_EQ(clock.utcMicroseconds(), 100'900'000);
    EXPECT_EQ(clock.localSeconds(), 3700);
    // One microsecond before zero floors to -1, where plain integer division would give 0. Ten
    // seconds earlier it is -10,000,001 microseconds, which floors to -11.
    clock.setUtcMicroseconds(-1);
    EXPECT_EQ(clock.utcSeconds(), -1);
    clock.advance(-10);
    EXPECT_EQ(clock.utcSeconds(), -11);
}

TEST(Clocks, SystemClockAgreesWithItself) {
    SystemClock clock;
    int64_t micros = clock.utcMicroseconds();
    int64_t seconds = clock.utcSeconds();
    // The clock is read twice, and a second may turn over between the readings, so a difference of
    // one is allowed.
    EXPECT_LE(std::abs(micros / 1'000'000 - seconds), 1);
    EXPECT_EQ(clock.localSeconds() - clock.utcSeconds(), clock.utcOffsetSeconds());
}

}  // namespace
}  // namespace tvk
