#pragma once

#include <functional>

#include "platform/engine/engine.h"
#include "replay/replay.h"
#include "replay/run_streams.h"
#include "replay/run_watch.h"

namespace tvk {

// Records every run of the game scene: installed as the engine's frame tap, it keeps each
// frame's game time and the game's pointer from the load that built the run's corridor to the
// frame in which the run ended, and hands the finished replay on. A run left before its end
// (a reload from the pause screen) is dropped. A quiet frame, like the last, allocates nothing.
class RunRecorder final : public FrameTap {
  public:
    RunRecorder(Engine& engine, RunStreams& streams);

    // Each finished run, as it ends, in the frame after the ball's end.
    std::function<void(const Replay&)> onRun;

    void frameBegins(float& frameDelta) override;

    // A run is under way (begun, not ended).
    bool recording() const { return watch_.started() && !watch_.ended(); }

  private:
    void beginLoad();

    Engine& engine_;
    RunStreams& streams_;
    RunWatch watch_;
    uint64_t load_ = 0;  // the run streams' count of the load being recorded
    uint64_t frame_ = 0;
    bool live_ = false;  // a load is being recorded
    Replay replay_;
};

}  // namespace tvk
