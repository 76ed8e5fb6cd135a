#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "replay/replay.h"

namespace tvk {

class PrefsStore;

// A kept replay as a board lists it.
struct ReplaySummary {
    std::string id;  // what `load` takes; never reused on this device
    RunMode mode = RunMode::normal;
    std::string date;  // YYYY-MM-DD of a daily corridor, else empty
    uint64_t seed = 0;
    int distance = 0;
    int score = 0;
    int64_t recordedAt = 0;  // seconds since 1970-01-01 UTC
    uint64_t order = 0;      // the n-th run kept on this device: higher is later

    bool operator==(const ReplaySummary&) const = default;
};

// The replays a device keeps, in its saved data beside everything else: the 20 best runs,
// the best run of each of the last 7 daily corridors, and the last 10 runs. Each replay is
// one value of the store, written whole before the list names it, so a crash at any moment
// leaves the list and every replay it names intact.
class ReplayLibrary {
  public:
    static constexpr size_t kBestRuns = 20;
    static constexpr size_t kDailyCorridors = 7;
    static constexpr size_t kLastRuns = 10;

    explicit ReplayLibrary(PrefsStore& store);

    // Keeps a finished run when it is among those kept, and lets go of any that no longer
    // are. Its id, or empty when it is not kept.
    std::string keep(const Replay& replay);

    // Every kept replay, the latest first.
    std::vector<ReplaySummary> all() const;
    // The best runs of all time, by score (the earlier first among equals).
    std::vector<ReplaySummary> best() const;
    // The last runs, the latest first.
    std::vector<ReplaySummary> latest() const;
    // The daily corridor's runs of `date` that are kept, the best first.
    std::vector<ReplaySummary> ofDay(std::string_view date) const;
    // The best kept run: of all, or of the daily corridor of `date`.
    std::optional<ReplaySummary> bestRun() const;
    std::optional<ReplaySummary> bestOfDay(std::string_view date) const;

    // A kept replay; false, with `why`, when there is none by that id or it cannot be read.
    bool load(std::string_view id, Replay& out, std::string* why = nullptr) const;
    // Its bytes, as a file holds them (for export); empty when there is none.
    std::string bytes(std::string_view id) const;

  private:
    void readIndex();
    void writeIndex() const;

    PrefsStore& store_;
    std::vector<ReplaySummary> kept_;
};

// Text for the store: every byte sequence in the letters of base64.
std::string toBase64(std::string_view bytes);
// False when `text` is not base64 as toBase64 writes it.
bool fromBase64(std::string_view text, std::string& bytes);

}  // namespace tvk
