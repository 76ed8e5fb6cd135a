// What one saved value costs the frame that saves it: a committed write to the store file,
// against the in-memory store as the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/memory_prefs_store.h"
#include "platform/prefs/sqlite_prefs_store.h"

namespace fs = std::filesystem;

namespace {

// A failing store would make the figures meaningless, so its errors must show.
struct ErrorsToStderr : tvk::Log {
    void debug(std::string_view) override {}
    void error(std::string_view line) override {
        fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    }
};

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "tavrik-bench-prefs-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The saved data of a player who has played a while, so lookups walk a real table.
void fillLikeAGame(tvk::PrefsStore& s) {
    s.setInt("HIGHSCORE", 412);
    s.setInt("LIFETIMESCORE", 90210);
    s.setInt("NUMBEROFGAMES", 311);
    s.setInt("TUTORIALSHOWN", 1);
    s.setInt("POPUPSECONDS", 540);
    s.setString("BOUGHTITEMS", "Ring1,Ring4,Ring7,");
    s.setString("SHOPITEMTOUSE", "Ring4");
    s.setString("RATEPOPUPPREF", "REMIND");
}

// Times each write on its own as well, so one checkpoint does not hide in a mean.
void reportPercentiles(benchmark::State& state, std::vector<double>& ns) {
    if (ns.empty()) return;
    std::sort(ns.begin(), ns.end());
    state.counters["p50_us"] = ns[ns.size() / 2] / 1000.0;
    state.counters["p99_us"] = ns[ns.size() * 99 / 100] / 1000.0;
    state.counters["max_us"] = ns.back() / 1000.0;
}

template <class Write>
void timeWrites(benchmark::State& state, tvk::PrefsStore& store, Write write) {
    std::vector<double> ns;
    ns.reserve(1 << 20);
    int32_t v = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        write(store, v++);
        auto t1 = std::chrono::steady_clock::now();
        if (ns.size() < ns.capacity())
            ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    reportPercentiles(state, ns);
}

void setSpecialPoints(tvk::PrefsStore& s, int32_t v) {
    s.setInt("SPECIALPOINTS", v);
}

void BM_FileSetInt(benchmark::State& state) {
    TempDir dir;
    ErrorsToStderr log;
    auto store = tvk::SqlitePrefsStore::open((dir.path / "prefs.sqlite").string(), log);
    fillLikeAGame(*store);
    timeWrites(state, *store, setSpecialPoints);
}

void BM_FileSetString(benchmark::State& state) {
    TempDir dir;
    ErrorsToStderr log;
    auto store = tvk::SqlitePrefsStore::open((dir.path / "prefs.sqlite").string(), log);
    fillLikeAGame(*store);
    timeWrites(state, *store, [](tvk::PrefsStore& s, int32_t v) {
        s.setString("ZEKAppModLastChecked", std::to_string(638400000000000000LL + v));
    });
}

void BM_FileGetInt(benchmark::State& state) {
    TempDir dir;
    ErrorsToStderr log;
    auto store = tvk::SqlitePrefsStore::open((dir.path / "prefs.sqlite").string(), log);
    fillLikeAGame(*store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getInt("HIGHSCORE"));
}

void BM_MemorySetInt(benchmark::State& state) {
    tvk::MemoryPrefsStore store;
    fillLikeAGame(store);
    timeWrites(state, store, setSpecialPoints);
}

BENCHMARK(BM_FileSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FileSetString)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FileGetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemorySetInt)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
