// Replays: the format, the run streams, recording a run and proving it again, the library.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/engine/frame_clock.h"
#include "platform/prefs/memory_prefs_store.h"
#include "replay/bits.h"
#include "replay/replay.h"
#include "replay/replay_library.h"
#include "replay/replay_proof.h"
#include "replay/run_recorder.h"
#include "replay/run_streams.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"

namespace tvk {
namespace {

// A replay the decoder accepts, with values picked to show loss: the tests compare it after a
// round trip, spoil one field of it, or swap its spans. A new field needs a value here and a
// comparison in expectSame, or its loss goes unnoticed.
Replay sampleReplay() {
    Replay r;
    r.gameVersion = replayGameVersion();
    r.build = "browser";
    // Just below 2^53, up to which a double still holds each integer exactly.
    r.seed = (uint64_t(1) << 53) - 3;
    r.mode = RunMode::daily;
    r.date = "2027-01-10";
    r.ringDesign = "Golden Sun";
    r.recordedAt = 1'799'000'000;
    r.startTime = 12.345678901234;
    r.startAccumulator = 0.0123456789;
    r.startFrame = 3;
    float frame = float(1.0 / 60.0 * 1.1f);
    // A span is a frame time, held, pressed and a frame count. The 0.f span is a pause with the
    // pointer held, and the last one is pressed without being held.
    r.spans = {{frame, false, false, 600}, {frame, true, true, 1},      {frame, true, false, 41},
               {0.f, true, false, 90},     {1.f / 60, false, false, 7}, {frame, false, true, 1}};
    // The last value has its top bit set, so passing it through a signed or narrower number would
    // show.
    r.result = {412, 413, 5, 9, 27, 123.456, 0xDEADBEEFCAFEF00Dull};
    return r;
}

// Compares field by field so that a failure names the field. Floating-point values are compared as
// bits, since == would take 0.0 and -0.0 for the same and a small rounding has to show too.
void expectSame(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.build, b.build);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.ringDesign, b.ringDesign);
    EXPECT_EQ(a.recordedAt, b.recordedAt);
    EXPECT_EQ(bitCast<uint64_t>(a.startTime), bitCast<uint64_t>(b.startTime));
    EXPECT_EQ(bitCast<uint64_t>(a.startAccumulator), bitCast<uint64_t>(b.startAccumulator));
    EXPECT_EQ(a.startsOnLoad, b.startsOnLoad);
    EXPECT_EQ(a.startFrame, b.startFrame);
    // The loop indexes b by a's length, so a difference has to stop the helper here.
    ASSERT_EQ(a.spans.size(), b.spans.size());
    for (size_t i = 0; i < a.spans.size(); ++i) {
        EXPECT_EQ(bitCast<uint32_t>(a.spans[i].gameDelta), bitCast<uint32_t>(b.spans[i].gameDelta));
        EXPECT_EQ(a.spans[i].held, b.spans[i].held);
        EXPECT_EQ(a.spans[i].pressed, b.spans[i].pressed);
        EXPECT_EQ(a.spans[i].frames, b.spans[i].frames);
    }
    EXPECT_EQ(a.result, b.result);
}

TEST(ReplayFormat, EveryFieldComesBackBitForBit) {
    Replay r = sampleReplay();
    Replay back;
    std::string why;
    ASSERT_TRUE(decodeReplay(encodeReplay(r), back, &why)) << why;
    expectSame(r, back);
    // The spans add up to 600 + 1 + 41 + 90 + 7 + 1 = 740.
    EXPECT_EQ(back.frameCount(), 740u);
}

TEST(ReplayFormat, AnyChangedByteOrCutIsRefused) {
    const std::string bytes = encodeReplay(sampleReplay());
    Replay out;
    for (size_t at = 0; at < bytes.size(); ++at) {
        // The lowest bit, the highest bit and all eight bits. No mask is zero, so the byte really
        // changes.
        for (int flip : {0x01, 0x80, 0xFF}) {
            std::string bad = bytes;
            bad[at] = char(uint8_t(bad[at]) ^ flip);
            EXPECT_FALSE(decodeReplay(bad, out, nullptr)) << "byte " << at << " ^ " << flip;
        }
        // Cuts run from the empty string, at 0, to one byte short of the whole.
        EXPECT_FALSE(decodeReplay(bytes.substr(0, at), out, nullptr)) << "cut at " << at;
    }
    // Bytes after the end are refused too, even a single zero.
    EXPECT_FALSE(decodeReplay(bytes + '\0', out, nullptr));
}

// A replay whose checksum is right but whose content is not: only the reader's own checks
// stand between it and the playback.
TEST(ReplayFormat, ContentThatNoRecorderWritesIsRefused) {
    // Each case breaks one rule of the otherwise valid sample. The sample is daily with a date, so
    // changing the mode alone leaves a normal run with one. Its 740 frames are numbered 0 to 739,
    // so a start at 740 is the first beyond the end.
    struct Case {
        const char* what;
        void (*spoil)(Replay&);
    } cases[] = {
        {"a daily run without a real date", [](Replay& r) { r.date = "2027-02-29"; }},
        {"a normal run with a date", [](Replay& r) { r.mode = RunMode::normal; }},
        {"a press held over two frames", [](Replay& r) { r.spans[1].frames = 2; }},
        {"a start after the last frame", [](Replay& r) { r.startFrame = 740; }},
        {"a frame of negative time", [](Replay& r) { r.spans[0].gameDelta = -0.01f; }},
        {"another format", [](Replay& r) { r.formatVersion = 2; }},
        {"a name too long to be one", [](Replay& r) { r.ringDesign.assign(300, 'x'); }},
        {"more frames than any run is played again for",
         [](Replay& r) {
             // The sample's own 740 frames come on top, so the total is past the limit though this
             // span alone equals it.
             r.spans.push_back({0.f, false, false, uint32_t(kLongestReplayFrames)});
         }},
    };
    for (const Case& c : cases) {
        Replay r = sampleReplay();
        c.spoil(r);
        Replay out;
        std::string why;
        EXPECT_FALSE(decodeReplay(encodeReplay(r), out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(ReplayFormat, AFiveMinuteRunAtSixtyFramesASecondIsSmall) {
    // A press and a release every half second, a pause, and the window's 60 Hz frames.
    Replay r = sampleReplay();
    r.spans.clear();
    // A 60 Hz frame lasts 8 ticks; the factor 1.1 gives a time that isn't a round fraction.
    float frame = float(8 / TickedFrameClock::kTicksPerSecond * 1.1f);
    for (int i = 0; i < 600; ++i) {
        r.spans.push_back({frame, true, true, 1});
        // Shifts up to four frames between holding and releasing while each half second stays at
        // 30. For i = 7 that is 1 + 16 + 13. The 600 rounds make 18,000 frames, the five minutes
        // asked for below.
        r.spans.push_back({frame, true, false, uint32_t(14 + i % 5)});
        r.spans.push_back({frame, false, false, uint32_t(15 - i % 5)});
    }
    r.spans.push_back({0.f, false, false, 600});
    ASSERT_GE(r.frameCount(), 5u * 60 * 60);
    // 1,801 spans within 16,384 bytes leaves about nine bytes a span, the header included.
    EXPECT_LE(encodeReplay(r).size(), 16u * 1024);
}

TEST(Base64, RoundTripsEveryLengthAndRefusesWhatItNeverWrites) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    // Lengths 0 to 7 cover each remainder by 3, and so endings with no, one and two padding signs.
    for (size_t n = 0; n <= 7; ++n) {
        // The n bytes that end at value 249; for n = 3 they are 247, 248 and 249, all with the top
        // bit set.
        std::string bytes = all.substr(250 - n, n), back;
        ASSERT_TRUE(fromBase64(toBase64(bytes), back)) << n;
        EXPECT_EQ(back, bytes);
    }
    std::string out;
    ASSERT_TRUE(fromBase64(toBase64(all), out));
    EXPECT_EQ(out, all);
    // In order: a lone character, padding in the middle, too much padding, a line break, two
    // encodings joined, and a character outside the alphabet.
    for (const char* bad : {"A", "AB=C", "A===", "AB\nC", "AB==AB==", "ab!d"})
        EXPECT_FALSE(fromBase64(bad, out)) << bad;
}

TEST(TickedFrameClock, SteadyFramesLastWholeTicksAndTheClockKeepsPace) {
    FixedFrameClock sixty(1.0 / 60.0);
    TickedFrameClock ticked(sixty);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ticked.nextFrameDelta(), 1.0 / 60.0);

    // A screen's frames come a little early or late: each still lasts 8 ticks, and over many
    // the game time is the real time to within a tick.
    struct Jittery final : FrameClock {
        // Frames are early and late in turn by 0.9 ms. A tick is an eighth of a frame, about 2.08
        // ms, so the jitter stays under half a tick.
        int n = 0;
        double nextFrameDelta() override { return 1.0 / 60.0 + (n++ % 2 ? 0.0009 : -0.0009); }
    } jittery;
    TickedFrameClock steady(jittery);
    // The early and late offsets cancel in pairs, so 1/60 a frame is the real time over the 1,000
    // frames.
    double real = 0, game = 0;
    for (int i = 0; i < 1000; ++i) {
        double d = steady.nextFrameDelta();
        ASSERT_EQ(d, 8 / TickedFrameClock::kTicksPerSecond) << i;
        game += d;
        real += 1.0 / 60.0;
    }
    EXPECT_NEAR(game, real, 1 / TickedFrameClock::kTicksPerSecond);
}

TEST(RunDates, OnlyRealDatesAndTheDayIsUtcs) {
    struct Case {
        const char* text;
        bool real;
    } cases[] = {
        {"2027-01-10", true},  {"2028-02-29", true},  {"2000-02-29", true}, {"2027-02-29", false},
        {"1900-02-29", false}, {"2027-13-01", false}, {"2027-1-10", false}, {"2027-01-10 ", false},
        {"20270110", false},   {"2027-04-31", false}, {"", false},          {"1969-12-31", false}};
    // 2028 is a leap year, 2000 is one as a multiple of 400, and 1900 is none. One-digit months, a
    // trailing space and absent dashes are refused, as are days before 1970. An accepted date must
    // turn back into the same text.
    for (const Case& c : cases) {
        std::optional<int64_t> days = daysFromDate(c.text);
        EXPECT_EQ(days.has_value(), c.real) << c.text;
        if (days) {
            EXPECT_EQ(dateFromDays(*days), c.text);
        }
    }
    EXPECT_EQ(utcDate(0), "1970-01-01");
    // Midnight UTC at the start of the tenth. One second less is still the ninth, and 86,399 more
    // is the tenth's last second.
    const int64_t tenth = *daysFromDate("2027-01-10") * 86400;
    EXPECT_EQ(utcDate(tenth - 1), "2027-01-09");
    EXPECT_EQ(utcDate(tenth), "2027-01-10");
    EXPECT_EQ(utcDate(tenth + 86399), "2027-01-10");
}

TEST(RunStreams, EachRunHasItsOwnSeedAndTheDailyOneIsTheDays) {
    // The last second of the day, so that adding 1 further down moves to the eleventh.
    const int64_t lateOnTheTenth = *daysFromDate("2027-01-10") * 86400 + 86399;
    SeededRandom runA, runB;
    RunStreams a(1, runA), b(2, runB);
    a.beginRun(lateOnTheTenth);
    b.beginRun(lateOnTheTenth);
    EXPECT_NE(a.runSeed(), b.runSeed());
    uint64_t first = a.runSeed();
    a.beginRun(lateOnTheTenth);
    EXPECT_NE(a.runSeed(), first) << "a second run plays a corridor of its own";

    // Draws on the side stream never move the runs' seeds.
    SeededRandom runC;
    // The same launch seed as a, but 50 side draws first and another start time. Its first run
    // must still get a's first seed, so neither counts for a normal run.
    RunStreams c(1, runC);
    for (int i = 0; i < 50; ++i)
        c.side().range(0, 100);
    c.beginRun(0);
    EXPECT_EQ(c.runSeed(), first);
    // runC is the generator handed to c; beginRun must have seeded it afresh, so its next draw
    // equals that of a new generator on that seed.
    EXPECT_EQ(runC.next(), SeededRandom(first).next()) << "the run stream takes the run's seed";

    // The day's corridor: the same in every launch, of the day the run began.
    a.playDaily();
    b.playDaily();
    a.beginRun(lateOnTheTenth);
    b.beginRun(lateOnTheTenth);
    EXPECT_EQ(a.runMode(), RunMode::daily);
    EXPECT_EQ(a.runDate(), "2027-01-10");
    // a and b were launched with seeds 1 and 2 and have begun different numbers of runs, yet the
    // daily seed is the same, from the date alone.
    EXPECT_EQ(a.runSeed(), b.runSeed());
    EXPECT_EQ(a.runSeed(), dailySeed("2027-01-10"));
    b.beginRun(lateOnTheTenth + 1);
    EXPECT_EQ(b.runDate(), "2027-01-11");
    EXPECT_NE(b.runSeed(), a.runSeed());
    // A date given here wins over the day the run begins.
    a.playDaily("2026-12-31");
    a.beginRun(lateOnTheTenth);
    EXPECT_EQ(a.runDate(), "2026-12-31");
    a.playNormal();
    a.beginRun(lateOnTheTenth);
    EXPECT_EQ(a.runMode(), RunMode::normal);
    EXPECT_TRUE(a.runDate().empty());

    // A replay watched in between takes its own seed and leaves the launch's runs as they were.
    SeededRandom runD, runE;
    RunStreams d(9, runD), e(9, runE);
    // Holds for one beginRun only. The next one gives d the seed that e, which watched nothing,
    // gets for its first run.
    d.replayNext(77, RunMode::daily, "2027-01-10");
    d.beginRun(0);
    EXPECT_EQ(d.runSeed(), 77u);
    EXPECT_EQ(d.runMode(), RunMode::daily);
    EXPECT_EQ(d.runDate(), "2027-01-10");
    d.beginRun(0);
    e.beginRun(0);
    EXPECT_EQ(d.runSeed(), e.runSeed());
    EXPECT_EQ(d.runMode(), RunMode::normal);
}

// The real game, headless, played by the bot with a stop of the clock in the middle: what
// it records is proved by a fresh game of its own, and only what it recorded is.
class RecordedRun : public ::testing::Test {
  protected:
    // Plays the game once for the whole suite, since recording two runs takes many frames. The
    // tests only read the results or change copies.
    static void SetUpTestSuite() {
        testing::Harness h(7);
        h.rt.runs = std::make_unique<RunStreams>(11, *h.rt.random);
        h.rt.wireServices();
        RunRecorder recorder(h.engine(), *h.rt.runs);
        std::vector<Replay> runs;
        recorder.onRun = [&](const Replay& r) { runs.push_back(r); };
        // Set before the load, so the recorder sees the scene from its first frame.
        h.engine().setFrameTap(&recorder);
        h.load("Game", runSceneBuilder(h.rt, Options{}));
        AutoplayBot bot(h.engine(), h.pointer());
        int inRun = 0;
        // The frame limit stops the loop if the bot doesn't finish two runs; the size check below
        // then fails.
        for (int frame = 0; frame < 400000 && runs.size() < 2; ++frame) {
            bot.act();
            // Counts frames since recording began and goes back to 0 between runs, so the pause is
            // set by the run's own frames. Time stands from count 200 until 260, for 60 steps.
            inRun = recorder.recording() ? inRun + 1 : 0;
            // A pause: the clock stands, as under the pause screen, then goes at 1.
            if (inRun == 200) h.engine().setTimeScale(0);
            if (inRun == 260) h.engine().setTimeScale(1);
            h.step();
        }
        // The recorder is destroyed before the harness, so the engine must let go of its pointer
        // first.
        h.engine().setFrameTap(nullptr);
        // A failure here returns with both pointers still null, which is why the tests begin by
        // checking them.
        ASSERT_EQ(runs.size(), 2u);
        first_ = new Replay(runs[0]);
        second_ = new Replay(runs[1]);
    }
    static void TearDownTestSuite() {
        delete first_;
        delete second_;
    }
    // Kept on the heap because the recording's locals are gone when the tests run; deleting null
    // is harmless if recording failed.
    static Replay* first_;
    static Replay* second_;
};
Replay* RecordedRun::first_ = nullptr;
Replay* RecordedRun::second_ = nullptr;

TEST_F(RecordedRun, ProvesValidToItsRecordedResult) {
    ASSERT_TRUE(first_ && second_);
    for (const Replay* r : {first_, second_}) {
        EXPECT_GT(r->result.distance, 0);
        EXPECT_EQ(r->build, replayBuildKind());
        // The proof starts from encoded bytes, so the format is tested along with the playback.
        ReplayProof proof = proveReplay(encodeReplay(*r));
        EXPECT_EQ(proof.verdict, ReplayProof::Verdict::Valid) << proof.reason;
        EXPECT_EQ(proof.distance, r->result.distance);
        EXPECT_EQ(proof.score, r->result.score);
        EXPECT_EQ(proof.ringsSmashed, r->result.ringsSmashed);
        EXPECT_EQ(proof.specialPoints, r->result.specialPoints);
        EXPECT_EQ(proof.seed, r->seed);
        EXPECT_EQ(proof.mode, "normal");
    }
    // The second run began as the scene loaded again (play again), the first by the button.
    EXPECT_FALSE(first_->startsOnLoad);
    EXPECT_GT(first_->startFrame, 0u);
    EXPECT_NE(first_->seed, second_->seed);
    // Looks for one unbroken span of at least 60 frames without game time, the length of the stop
    // made while recording.
    bool paused = false;
    for (const ReplaySpan& s : first_->spans)
        paused = paused || (s.gameDelta == 0 && s.frames >= 60);
    EXPECT_TRUE(paused) << "the pause is part of the replay";
}

TEST_F(RecordedRun, AnyOtherRunOrResultIsNotValid) {
    ASSERT_TRUE(first_);
    // The changed replays are encoded anew, so their checksums fit. A false result or input is
    // Invalid, found by playing; another game version is Unreadable, since this build can't judge
    // it.
    struct Case {
        const char* what;
        void (*change)(Replay&);
        ReplayProof::Verdict verdict;
    } cases[] = {
        {"a higher score", [](Replay& r) { r.result.score += 1; }, ReplayProof::Verdict::Invalid},
        {"more special points", [](Replay& r) { r.result.specialPoints += 5; },
         ReplayProof::Verdict::Invalid},
        {"another final state", [](Replay& r) { r.result.stateHash ^= 1; },
         ReplayProof::Verdict::Invalid},
        {"another corridor", [](Replay& r) { r.seed ^= 1; }, ReplayProof::Verdict::Invalid},
        {"a press left out",
         [](Replay& r) {
             // Takes away only the first press and leaves the other spans and the frame count as
             // they were.
             for (ReplaySpan& s : r.spans) {
                 if (s.pressed) {
                     s.pressed = false;
                     s.held = false;
                     break;
                 }
             }
         },
         ReplayProof::Verdict::Invalid},
        {"frames cut off the end", [](Replay& r) { r.spans.resize(r.spans.size() - 3); },
         ReplayProof::Verdict::Invalid},
        {"another version of the game", [](Replay& r) { r.gameVersion = "0.0.1"; },
         ReplayProof::Verdict::Unreadable},
    };
    for (const Case& c : cases) {
        Replay r = *first_;
        c.change(r);
        ReplayProof proof = proveReplay(encodeReplay(r));
        EXPECT_EQ(proof.verdict, c.verdict) << c.what;
        EXPECT_FALSE(proof.reason.empty()) << c.what;
    }
}

TEST_F(RecordedRun, EveryChangedByteIsNeverValid) {
    ASSERT_TRUE(first_);
    const std::string bytes = encodeReplay(*first_);
    // Steps grow with the offset: each byte up to 64, then every second one, then every third from
    // 128 on. That covers the start closely without a proof for each byte of a long replay.
    for (size_t at = 0; at < bytes.size(); at += 1 + at / 64) {
        std::string bad = bytes;
        bad[at] = char(uint8_t(bad[at]) ^ 0x10);
        // Invalid and Unreadable are both accepted here; what matters is that no change passes.
        EXPECT_NE(proveReplay(bad).verdict, ReplayProof::Verdict::Valid) << "byte " << at;
    }
}

TEST(RunRecorder, ALoadThatStartsNoRunHandsNothingOn) {
    testing::Harness h(3);
    h.rt.runs = std::make_unique<RunStreams>(5, *h.rt.random);
    h.rt.wireServices();
    RunRecorder recorder(h.engine(), *h.rt.runs);
    std::optional<Replay> done;
    recorder.onRun = [&](const Replay& r) { done = r; };
    h.engine().setFrameTap(&recorder);
    h.load("Game", runSceneBuilder(h.rt, Options{}));
    // No bot acts here, so nothing presses play and the game stays before its first run.
    h.step(120);
    h.engine().setFrameTap(nullptr);
    EXPECT_FALSE(done) << "no run has begun or ended";
    EXPECT_FALSE(recorder.recording());
}

// The library's lists and what it keeps, on a store that outlives it.
class LibraryTest : public ::testing::Test {
  protected:
    // The sample is daily, so mode and date are both replaced; by default the run is normal with
    // an empty date, as the decoder demands. Score and distance are equal, and the seed follows
    // from the score.
    Replay run(int score, RunMode mode = RunMode::normal, std::string date = {}) {
        Replay r = sampleReplay();
        r.mode = mode;
        r.date = std::move(date);
        r.seed = uint64_t(score) * 7 + 1;
        r.result.score = r.result.distance = score;
        // Each replay is one second later than the one before, which keeps the order of recording
        // plain.
        r.recordedAt = 1'800'000'000 + ++made;
        return r;
    }
    MemoryPrefsStore store;
    int made = 0;
};

TEST_F(LibraryTest, KeepsTheBestTheLatestAndEachRecentDaysBest) {
    ReplayLibrary library(store);
    // 40 normal runs: scores 1000, 10, 1010, 20, ... the good and the poor in turn.
    for (int i = 0; i < 40; ++i)
        library.keep(run(i % 2 ? 10 * i : 1000 + 10 * i));
    // Nine days of the daily corridor, two attempts each, all poor.
    for (int d = 1; d <= 9; ++d) {
        std::string date = "2027-01-0" + std::to_string(d);
        // The second attempt of a day scores one more than the first, so day d has its best at d +
        // 1.
        library.keep(run(d, RunMode::daily, date));
        library.keep(run(d + 1, RunMode::daily, date));
    }
    // The 20 even rounds score 1000 to 1380 and just fill the best list; the top one is i = 38.
    // The odd rounds and the daily runs score below 400.
    std::vector<ReplaySummary> best = library.best();
    ASSERT_EQ(best.size(), ReplayLibrary::kBestRuns);
    EXPECT_EQ(best.front().score, 1000 + 10 * 38);
    for (const ReplaySummary& s : best)
        EXPECT_GE(s.score, 1000);
    // Daily runs were kept last, 18 of them, so the latest ten are both attempts of days 5 to 9.
    std::vector<ReplaySummary> latest = library.latest();
    ASSERT_EQ(latest.size(), ReplayLibrary::kLastRuns);
    EXPECT_EQ(latest.front().date, "2027-01-09");
    for (int d = 1; d <= 9; ++d) {
        std::string date = "2027-01-0" + std::to_string(d);
        std::optional<ReplaySummary> top = library.bestOfDay(date);
        // The last 7 days keep their best; the latest runs keep two days' worth of both.
        if (d >= 3) {
            ASSERT_TRUE(top) << date;
            EXPECT_EQ(top->score, d + 1);
        } else {
            EXPECT_FALSE(top) << date;
        }
    }
    // Days 3 and 4 keep only their best: the latest runs are days 5 to 9.
    EXPECT_EQ(library.all().size(), 20u + 10u + 2u);

    // A new launch on the same saved data finds the same, and plays what it kept.
    ReplayLibrary again(store);
    EXPECT_EQ(again.all(), library.all());
    Replay back;
    std::string why;
    ASSERT_TRUE(again.load(best.front().id, back, &why)) << why;
    EXPECT_EQ(back.result.score, best.front().score);
    // Encoding a decoded replay gives the stored bytes again, so nothing is lost or reordered on
    // the way.
    EXPECT_EQ(again.bytes(best.front().id), encodeReplay(back));
    EXPECT_FALSE(again.load("9999", back, &why));
}

TEST_F(LibraryTest, AKilledWriteLeavesNoTornOrUnnamedReplay) {
    {
        // The block ends this library before the store is changed by hand, so the one built later
        // has to read its list from the store.
        ReplayLibrary library(store);
        library.keep(run(50));
        library.keep(run(60));
    }
    // Killed after a new replay's bytes were written, before the list named them; and after
    // the list let go of the first, before its bytes went.
    int next = store.getInt("REPLAYNEXT");
    // Ids 0 and 1 are taken, and this is the next to give out.
    ASSERT_EQ(next, 2);
    store.setInt("REPLAYNEXT", next + 1);
    store.setString("REPLAY2", toBase64(encodeReplay(run(70))));
    std::string index = store.getString("REPLAYS");
    // Drops the first line of the list, that of replay 0, while its bytes stay under REPLAY0. The
    // new library clears both leftovers as it is built.
    store.setString("REPLAYS", index.substr(index.find('\n') + 1));
    ReplayLibrary library(store);
    ASSERT_EQ(library.all().size(), 1u);
    EXPECT_EQ(library.all().front().id, "1");
    EXPECT_FALSE(store.hasKey("REPLAY2")) << "an unnamed replay is let go of";
    EXPECT_FALSE(store.hasKey("REPLAY0")) << "a replay the list let go of is gone";
    EXPECT_TRUE(store.hasKey("REPLAY1"));
    // A damaged value is refused, and the rest of the library still reads and keeps.
    store.setString("REPLAY1", "not a replay");
    Replay out;
    EXPECT_FALSE(library.load("1", out));
    // The counter already stood at 3, so the id of the unnamed replay isn't given out again.
    EXPECT_EQ(library.keep(run(90)), "3");
    EXPECT_EQ(library.bestRun()->score, 90);
    ASSERT_TRUE(library.load("3", out));
}

}  // namespace
}  // namespace tvk
