#include <gtest/gtest.h>

#include <clocale>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "platform/core/clock.h"
#include "platform/core/device_language.h"
#include "platform/core/localization.h"
#include "platform/core/memory_log.h"
#include "platform/core/random.h"
#include "platform/core/stderr_log.h"
#include "tools/trace_writer.h"

namespace tvk {
namespace {

// ---- random ----

TEST(Random, IntDrawCoversEveryValueAndNeverTheUpperBound) {
    SeededRandom random(7);
    // The upper bound is exclusive: {-3, 2} may give -3 to 1, five values. The widest pair has 25
    // values, so 20000 draws leave practically no chance of missing one, and the fixed seed makes
    // the outcome the same on every run.
    for (auto [lo, hi] : {std::pair{0, 4}, std::pair{-3, 2}, std::pair{75, 100}}) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            int v = random.range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LT(v, hi);
            seen.insert(v);
        }
        // With both bounds already asserted for each draw, a set of hi - lo distinct values can
        // only be the complete range.
        EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo)) << lo << ".." << hi;
    }
}

// An empty or inverted range is no error: it yields the lower bound, so range(5, 2) is 5. The span
// from INT32_MIN to INT32_MAX is 4294967295, which does not fit a signed 32-bit difference.
TEST(Random, IntDrawEdgeBounds) {
    SeededRandom random(1);
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 2), 5);
    EXPECT_EQ(random.range(5, 6), 5);
    // The widest span must neither overflow nor return the bound.
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(random.range(INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST(Random, FloatDrawStaysInsideAndReachesBothEnds) {
    SeededRandom random(3);
    // Both trackers start far outside the range, on the wrong side, so the first draw replaces
    // them.
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int i = 0; i < 200000; ++i) {
        float v = random.range(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Unlike the integer draw, the float one may return its upper bound, hence ASSERT_LE above.
    // Each 0.01 margin is 1/400 of the span of 4, so about 500 of the 200000 draws should land in
    // it.
    EXPECT_LT(lowest, -1.99f);
    EXPECT_GT(highest, 1.99f);
    EXPECT_EQ(random.range(6.5f, 6.5f), 6.5f);
    // Odd bounds whose difference rounds in float must still hold.
    for (int i = 0; i < 10000; ++i) {
        // The upper bound is 10000001, which float holds exactly. The difference of 10000000.9
        // does not fit, as floats are 1 apart at that size, and rounds up to 10000001; adding it
        // back to 0.1 must still not pass the bound.
        float v = random.range(0.1f, 1e7f + 1.0f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 1e7f + 1.0f);
    }
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    SeededRandom a(42);
    SeededRandom b(42);
    SeededRandom other(43);
    std::vector<uint32_t> first;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t v = a.next();
        first.push_back(v);
        EXPECT_EQ(v, b.next());
        // The two seeds may agree on a single number by chance, so one difference anywhere in the
        // hundred is enough. The |= does not short-circuit, so the third generator advances in
        // step with the others.
        differs |= v != other.next();
    }
    EXPECT_TRUE(differs);
    // By now the generator is 100 draws along; seeding must discard that state completely for the
    // replay to match.
    a.seed(42);
    for (uint32_t v : first)
        EXPECT_EQ(a.next(), v);
}

TEST(Random, SequenceIsPinned) {
    // Seeded headless runs replay only if these numbers never change, on any platform.
    SeededRandom bits(42);
    // The raw numbers are checked apart from the ranges, so a failure tells a changed generator
    // from a changed mapping.
    std::vector<uint32_t> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(bits.next());
    EXPECT_EQ(got, (std::vector<uint32_t>{0xc2f57bd6, 0x6b07c4a9, 0x72b7b29b, 0x44215383}));
    // Starting again from the same seed ties each range to a raw number above. 0xc2f57bd6 is
    // 3270867926, whose remainder by 100 is 26. The second leaves 9 by 10, and -5 + 9 is 4. The
    // fourth, 0x44215383, is about 0.26613 of 2^32, and -2 + 4 * 0.26613 is about -0.9355. Each
    // draw here uses up one number, so an extra one would shift all later results.
    SeededRandom draws(42);
    EXPECT_EQ(draws.range(0, 100), 26);
    EXPECT_EQ(draws.range(-5, 5), 4);
    EXPECT_EQ(draws.range(75, 100), 85);
    EXPECT_EQ(draws.range(-2.0f, 2.0f), -0.935465991f);
    EXPECT_EQ(draws.range(6.0f, 8.0f), 7.91941452f);
}

TEST(Random, ScriptedValuesComeFirstThenSeededDraws) {
    ScriptedRandom random(9);
    random.pushInt(3);
    random.pushFloat(2.0f);
    EXPECT_EQ(random.range(0, 4), 3);
    EXPECT_EQ(random.range(-2.0f, 2.0f), 2.0f);
    // A fresh generator with the same seed gives its first number here. The match shows that the
    // scripted values took nothing from the seeded sequence.
    SeededRandom reference(9);
    EXPECT_EQ(random.range(0, 1000), reference.range(0, 1000));
    // The counters include scripted and seeded draws alike: one pushed integer plus one seeded
    // integer makes 2.
    EXPECT_EQ(random.intDraws(), 2);
    EXPECT_EQ(random.floatDraws(), 1);
}

// ---- clock ----

TEST(Clock, SystemClockIsNowAndLocalIsUtcPlusOffset) {
    SystemClock clock;
    int64_t utc = clock.utcSeconds();
    EXPECT_GT(utc, 1700000000);  // after November 2023
    int64_t offset = clock.utcOffsetSeconds();
    EXPECT_LE(std::abs(offset), 14 * 3600);
    // The clock is read at separate moments, so a second may tick over between them; the tolerance
    // of 2 absorbs that.
    EXPECT_NEAR(double(clock.localSeconds() - utc), double(offset), 2);
}

TEST(Clock, FakeClockMovesOnlyWhenTold) {
    FakeClock clock(1000, 3600);
    EXPECT_EQ(clock.localSeconds(), 4600);
    // Time may also be moved backwards. Local time follows by the fixed offset: 970 + 3600 is
    // 4570.
    clock.advance(-30);
    EXPECT_EQ(clock.utcSeconds(), 970);
    EXPECT_EQ(clock.localSeconds(), 4570);
}

// ---- device language ----

TEST(DeviceLanguage, LocaleToLanguage) {
    // The rows cover both separators, either letter case, and codeset or modifier suffixes that
    // must be ignored. "C" and "POSIX" count as English, while an empty or unrecognised name is
    // "Unknown". Chinese without a region or script is simplified.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"en_US.UTF-8", "English"},
        {"C", "English"},
        {"POSIX", "English"},
        {"C.UTF-8", "English"},
        {"de_DE@euro", "German"},
        {"pt-BR", "Portuguese"},
        {"ES_es", "Spanish"},
        {"ko_KR.UTF-8", "Korean"},
        {"nl_NL", "Dutch"},
        {"nb_NO", "Norwegian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"zh", "ChineseSimplified"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh-Hans", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant-CN", "ChineseTraditional"},  // the script decides over the region
        {"klingon", "Unknown"},
        {"x", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(languageFromLocale(locale), language) << locale;
}

TEST(DeviceLanguage, EnvironmentPrecedence) {
    using Env = std::map<std::string, std::string>;
    // LANGUAGE is a colon-separated list that outranks the others, and its first non-empty entry
    // wins: ":de:en" gives "de". A variable set to an empty string is passed over as if unset, and
    // with nothing set the result is empty.
    const std::vector<std::pair<Env, std::string>> cases = {
        {{{"LANGUAGE", "fr_FR:de"}, {"LC_ALL", "ja_JP"}, {"LANG", "it_IT"}}, "fr_FR"},
        {{{"LANGUAGE", ":de:en"}, {"LANG", "it_IT"}}, "de"},
        {{{"LANGUAGE", ""}, {"LC_ALL", "ja_JP"}, {"LANG", "it_IT"}}, "ja_JP"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "it_IT"}}, "ru_RU"},
        {{{"LANG", "it_IT.UTF-8"}}, "it_IT.UTF-8"},
        {{}, ""},
    };
    for (const auto& [variables, locale] : cases) {
        // Lambdas may not capture a structured binding in every compiler this builds with.
        const auto& env = variables;
        // Answers as getenv does: null for an unset variable, an empty string for one set to
        // nothing. The two must stay distinct here so that both paths are exercised. The returned
        // pointer belongs to the map, which outlives the call.
        auto lookup = [&env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(localeFromEnvironment(lookup), locale);
    }
}

TEST(DeviceLanguage, DecimalSeparatorFollowsTheNumericLocaleAndLeavesTheProcessAlone) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_DE.UTF-8", ","}, {"ru_RU", ","},       {"pt-BR", ","},   {"fr_FR@euro", ","},
        {"en_US.UTF-8", "."}, {"ja_JP.UTF-8", "."}, {"zh_CN", "."},   {"C", "."},
        {"C.UTF-8", "."},     {"POSIX", "."},       {"klingon", "."}, {"", "."},
    };
    for (const auto& [locale, separator] : cases)
        EXPECT_EQ(decimalSeparatorFor(locale), separator) << locale;
    // Passing null only queries. A C program starts in the "C" numeric locale, and printf and
    // strtod follow that setting process-wide, so a lookup that left German behind would turn 1.5
    // into 1,5 elsewhere.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    using Env = std::map<std::string, std::string>;
    // Numbers follow LC_ALL, then LC_NUMERIC, then LANG. The third row shows that LANGUAGE and
    // LC_MESSAGES, which choose the language of text, have no say here.
    const std::vector<std::pair<Env, std::string>> env = {
        {{{"LC_ALL", "de_DE"}, {"LC_NUMERIC", "en_US"}, {"LANG", "it_IT"}}, "de_DE"},
        {{{"LC_ALL", ""}, {"LC_NUMERIC", "en_US"}, {"LANG", "it_IT"}}, "en_US"},
        {{{"LANGUAGE", "fr"}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "it_IT"}}, "it_IT"},
        {{}, ""},
    };
    for (const auto& [variables, locale] : env) {
        const auto& vars = variables;  // a structured binding cannot be captured everywhere
        auto lookup = [&vars](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(numericLocaleFromEnvironment(lookup), locale);
    }
}

TEST(DeviceLanguage, OverrideIsPassedThrough) {
    // The override is not checked against the known languages. An empty optional means no override
    // and falls back to detection.
    EXPECT_EQ(deviceLanguage(std::optional<std::string>("Klingon")), "Klingon");
    EXPECT_EQ(deviceLanguage(std::optional<std::string>()), deviceLanguage());
}

// ---- localization ----

class LocalizationTest : public ::testing::Test {
  protected:
    // German lacks "shop" on purpose, to make the fallback to English visible. GoogleTest builds a
    // new fixture for each test, so tables and listeners never carry over.
    void SetUp() override {
        loc.addTable("English", {{"play", "Play"}, {"shop", "Shop"}});
        loc.addTable("German", {{"play", "Spielen"}});
    }
    Localization loc;
};

TEST_F(LocalizationTest, FallsBackToEnglishThenToTheKey) {
    EXPECT_EQ(loc.language(), "English");
    loc.setLanguage("German");
    EXPECT_EQ(loc.text("play"), "Spielen");
    EXPECT_EQ(loc.text("shop"), "Shop");
    EXPECT_EQ(loc.text("missing"), "missing");
    // A language without a table is still accepted and reported by name; only the text lookups
    // fall back.
    loc.setLanguage("Klingon");
    EXPECT_EQ(loc.language(), "Klingon");
    EXPECT_EQ(loc.text("play"), "Play");
    loc.setLanguage("German");  // the tables were kept
    EXPECT_EQ(loc.text("play"), "Spielen");
}

TEST_F(LocalizationTest, LoadsJsonAndRejectsMalformedTablesWhole) {
    std::string error;
    ASSERT_TRUE(loc.addTables(nlohmann::json::parse(R"({"French":{"play":"Jouer"}})"), &error));
    loc.setLanguage("French");
    EXPECT_EQ(loc.text("play"), "Jouer");

    // Three shapes are refused: a root that is not an object, a table that is not an object, and a
    // text that is not a string. In the last one Italian is valid and sorts before the faulty
    // Russian, so adding tables one at a time while checking would leave Italian behind.
    for (const char* bad : {R"([1])", R"({"Italian":"Gioca"})",
                            R"({"Italian":{"play":"Gioca"},"Russian":{"play":3}})"}) {
        // Without clearing, the message of the previous round would satisfy the check below.
        error.clear();
        EXPECT_FALSE(loc.addTables(nlohmann::json::parse(bad), &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_FALSE(loc.hasLanguage("Italian"));  // nothing of a rejected set is kept
}

TEST_F(LocalizationTest, ListenersRunAfterEverySetLanguage) {
    std::vector<std::string> seen;
    int a = loc.subscribe([&] { seen.push_back("a:" + std::string(loc.text("play"))); });
    // The listener needs its own id, which is known only once subscribe returns, so it captures
    // the variable by reference and the assignment fills it in before any call.
    int b = 0;
    b = loc.subscribe([&] {
        seen.push_back("b");
        loc.unsubscribe(b);  // a label that goes away while being refreshed
        loc.subscribe([&] { seen.push_back("c"); });
    });
    loc.setLanguage("German");
    // The first listener already reads the German text, so the language changes before the
    // listeners run. The one added during the round waits for the next round.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Spielen", "b"}));
    seen.clear();
    // Setting the language already in use still notifies. The self-removed listener is gone, and
    // its replacement now runs.
    loc.setLanguage("German");
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Spielen", "c"}));
    loc.unsubscribe(a);
    seen.clear();
    loc.setLanguage("English");
    EXPECT_EQ(seen, (std::vector<std::string>{"c"}));
}

// ---- log and trace ----

class RecordingTrace : public Trace {
  public:
    void emit(std::string_view ev, nlohmann::json fields) override {
        events.push_back({{"ev", std::string(ev)}, {"fields", std::move(fields)}});
    }
    std::vector<nlohmann::json> events;
};

TEST(Log, MemoryLogKeepsLinesAndTeesThemToTheTrace) {
    MemoryLog log;
    log.debug("before the trace");
    RecordingTrace trace;
    log.setTrace(&trace);
    log.debug("English");
    log.error("no audio device");
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogLevel::debug, "before the trace"},
                                                 {LogLevel::debug, "English"},
                                                 {LogLevel::error, "no audio device"}}));
    // The line logged before the trace was attached stays in memory only; attaching does not
    // replay it.
    ASSERT_EQ(trace.events.size(), 2u);
    EXPECT_EQ(trace.events[0],
              nlohmann::json::parse(R"({"ev":"log","fields":{"level":"debug","text":"English"}})"));
    EXPECT_EQ(trace.events[1]["fields"]["level"], "error");
}

TEST(Log, StderrLogShowsWhatItsVerbosityAsksAndTheTraceGetsEverything) {
    struct Case {
        LogVerbosity verbosity;
        const char* printed;
    } cases[] = {
        {LogVerbosity::quiet, ""},
        {LogVerbosity::normal, "game: error: bad\n"},
        {LogVerbosity::verbose, "game: debug: random value\ngame: error: bad\n"},
    };
    for (const Case& c : cases) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        StderrLog log("game", c.verbosity, out);
        RecordingTrace trace;
        log.setTrace(&trace);
        log.debug("random value");
        log.error("bad");
        // A stream open for both needs a reposition between writing and reading. Rewinding also
        // flushes what was printed.
        std::rewind(out);
        char buffer[128] = {};
        size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
        std::fclose(out);
        EXPECT_EQ(std::string(buffer, n), c.printed);
        // Verbosity filters the printed stream alone: even the quiet case traces both lines.
        EXPECT_EQ(trace.events.size(), 2u);
    }
}

TEST(Log, StderrLogKeepsEachLineOneLineOfText) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    StderrLog log("game", LogVerbosity::normal, out);
    // A newline, a terminal escape, a C1 control and a stray byte in what a line quotes.
    log.error("cannot open a\nb\x1b[2J \xc2\x9b caf\xc3\xa9 \xff");
    std::rewind(out);
    char buffer[256] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    // Escapes come out as visible text, byte by byte: the C1 control is valid UTF-8 but still
    // becomes \xc2\x9b. The accented letter passes unchanged, and the one real newline is the
    // line's end.
    EXPECT_EQ(std::string(buffer, n),
              "game: error: cannot open a\\nb\\x1b[2J \\xc2\\x9b caf\xc3\xa9 \\xff\n");
}

// The test changes the fields between events, after the writer was opened, so the expected stamps
// hold only if the clock is read anew for each event.
struct StubClock : TraceClock {
    uint64_t frame() const override { return frameNo; }
    double gameTime() const override { return game; }
    double realTime() const override { return real; }
    uint64_t frameNo = 0;
    double game = 0;
    double real = 0;
};

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Takes the ordered JSON type because the default one sorts its keys, which would hide the order
// in the file.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(TraceWriter, WritesOneOrderedObjectPerLineAndFlushesEach) {
    // Tests run as parallel processes: the pid keeps their files apart.
    auto path = std::filesystem::temp_directory_path() /
                ("tavrik_trace_" + std::to_string(::getpid()) + ".jsonl");
    StubClock clock;
    auto writer = TraceWriter::open(path, clock);
    ASSERT_NE(writer, nullptr);

    clock.frameNo = 3;
    clock.game = 0.05;
    clock.real = 0.0625;
    // The "ev" among the fields must not displace the event's own name: the line keeps one "ev",
    // and it reads "ring". The fields follow the stamps in sorted order because the default JSON
    // object sorts them.
    writer->emit("ring", {{"x", 120.5}, {"result", "smash"}, {"ev", "spoofed"}});
    // Read before the writer closes: a killed process must leave every line behind.
    EXPECT_EQ(readLines(path).size(), 1u);

    MemoryLog log;
    log.setTrace(writer.get());
    clock.frameNo = 4;
    // The JSON library throws by default when it serialises invalid UTF-8, so this line must be
    // handled for the event to be written. Only the intact "caf" is checked, leaving the
    // replacement open.
    log.debug("caf\xc3");  // a truncated UTF-8 sequence
    // Null fields add no keys, while a bare value such as 7 is stored under "value".
    writer->emit("bare", nullptr);
    writer->emit("count", 7);
    writer.reset();

    std::vector<std::string> lines = readLines(path);
    // Removed before the assertions, so a failure leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 4u);
    std::vector<nlohmann::ordered_json> parsed;
    for (const std::string& line : lines)
        parsed.push_back(nlohmann::ordered_json::parse(line));

    EXPECT_EQ(keysOf(parsed[0]),
              (std::vector<std::string>{"frame", "t", "rt", "ev", "result", "x"}));
    EXPECT_EQ(parsed[0]["frame"], 3);
    EXPECT_EQ(parsed[0]["t"], 0.05);
    EXPECT_EQ(parsed[0]["rt"], 0.0625);
    EXPECT_EQ(parsed[0]["ev"], "ring");
    EXPECT_EQ(parsed[0]["x"], 120.5);

    EXPECT_EQ(keysOf(parsed[1]),
              (std::vector<std::string>{"frame", "t", "rt", "ev", "level", "text"}));
    EXPECT_EQ(parsed[1]["ev"], "log");
    EXPECT_EQ(parsed[1]["frame"], 4);
    EXPECT_EQ(parsed[1]["text"].get<std::string>().substr(0, 3), "caf");

    EXPECT_EQ(keysOf(parsed[2]), (std::vector<std::string>{"frame", "t", "rt", "ev"}));
    EXPECT_EQ(parsed[3]["value"], 7);
}

TEST(TraceWriter, OpenFailureIsReported) {
    StubClock clock;
    std::string error;
    auto writer = TraceWriter::open("/nonexistent-dir/trace.jsonl", clock, &error);
    EXPECT_EQ(writer, nullptr);
    EXPECT_NE(error.find("cannot save a trace in /nonexistent-dir"), std::string::npos) << error;
}

#ifndef __EMSCRIPTEN__  // node's file system has no pipes
TEST(TraceWriter, ReplacesOnlyARegularFileAndNeverWritesThroughALink) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tavrik_traces_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "target") << "keep";
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    StubClock clock;
    // A pipe is refused without being opened, which would wait for a reader for ever.
    for (const char* place : {"fifo", "link", "dangling", "folder"}) {
        SCOPED_TRACE(place);
        // symlink_status looks at the link itself, where status would report its target, so a link
        // replaced by a plain file shows up below.
        const fs::file_type before = fs::symlink_status(dir / place).type();
        std::string error;
        EXPECT_EQ(TraceWriter::open(dir / place, clock, &error), nullptr);
        EXPECT_NE(error.find("cannot save a trace as"), std::string::npos) << error;
        EXPECT_EQ(fs::symlink_status(dir / place).type(), before);
    }
    // Opening the dangling link for writing would have created its target.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // A regular file is replaced by a new one: another name for the old one keeps its text.
    fs::create_hard_link(dir / "target", dir / "old.trace");
    auto writer = TraceWriter::open(dir / "old.trace", clock);
    ASSERT_NE(writer, nullptr);
    writer->emit("scene", nullptr);
    writer.reset();
    // Both names shared one file until the writer opened. Truncating in place would have emptied
    // this one too.
    EXPECT_EQ(readLines(dir / "target"), std::vector<std::string>{"keep"});
    EXPECT_EQ(readLines(dir / "old.trace").size(), 1u);
    // The six entries are folder, target, fifo, link, dangling and old.trace; a leftover temporary
    // file would make seven.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6)
        << "nothing left beside it";
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace tvk
