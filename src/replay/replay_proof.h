#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvk {

// What playing a replay again headless proved: the verdict and, when the file could be read,
// what it says about its run. `proveReplay` is what `tavrik --verify` and the board service
// both call, so a run is proved the same way wherever it is checked.
struct ReplayProof {
    enum class Verdict {
        Valid,       // played again to the recorded result and final state
        Invalid,     // readable, but the result or the final state differ (see reason)
        Unreadable,  // not a replay this build can read (see reason)
    };
    Verdict verdict = Verdict::Unreadable;
    std::string reason;  // empty when valid

    // From the file's header; empty or zero when unreadable.
    std::string gameVersion;
    std::string build;  // "desktop" or "browser": where it was recorded
    std::string mode;   // "normal" or "daily"
    std::string date;   // YYYY-MM-DD of a daily corridor, else empty
    uint64_t seed = 0;

    // The result as played again (when valid, equal to the recorded one).
    int distance = 0;
    int score = 0;
    int ringsSmashed = 0;
    int ringsPassed = 0;
    int specialPoints = 0;
    double gameSeconds = 0;
};

ReplayProof proveReplay(std::string_view bytes);

}  // namespace tvk
