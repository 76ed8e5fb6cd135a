#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/trace.h"

namespace tvk {

// Gathers the figures of a headless session: it watches the events on their way to the
// trace file (if any) and looks at the scene once per frame.
class RunReport final : public Trace {
  public:
    // `seed`: the launch's, written first in the report.
    RunReport(Trace* next, uint64_t seed) : next_(next), seed_(seed) {}

    void emit(std::string_view ev, nlohmann::json fields) override;
    // After every frame.
    void observe(const Engine& engine);

    int finishedRuns() const { return int(distances_.size()); }
    nlohmann::ordered_json toJson(const Engine& engine, double wallSeconds) const;

  private:
    Trace* next_;
    uint64_t seed_;
    std::vector<int> distances_;
    int smash_ = 0, outer_ = 0, miss_ = 0;
    int levelPasses_ = 0;
    int interstitialsShown_ = 0;
    int shopVisits_ = 0, designsBought_ = 0;
    int64_t videoCoins_ = 0;
    int64_t specialPoints_ = 0;
    int lastSpecial_ = 0;
    bool haveSpecial_ = false;
    bool wasOver_ = false;
    // Game time of the run going on (when it began) and of the longest one seen.
    bool inRun_ = false;
    double runStart_ = 0;
    double longestRun_ = 0;
    // The farthest the ball has been in the run going on, when it got there, and the longest
    // time any run went without getting a unit farther.
    float farthest_ = 0;
    double farthestAt_ = 0;
    double longestStall_ = 0;
    size_t peakObjects_ = 0;
};

}  // namespace tvk
