#pragma once

#include <cstdint>

#include "platform/engine/engine.h"
#include "replay/replay.h"

namespace tvk {

// Follows one load of the game scene frame by frame, at the start of each frame: when its run
// began and when it ended, and what it came to. The recording and the playback of a run watch
// it the same way, so both read the result at the same moment of the same frame.
class RunWatch {
  public:
    explicit RunWatch(Engine& engine) : engine_(engine) {}

    // A new load of the scene: nothing has begun.
    void reset() {
        started_ = false;
        ended_ = false;
    }
    // Called at the start of every frame. True in the frame in which the run is seen to have
    // begun; `result()` is ready once `ended()` holds.
    bool look();
    bool started() const { return started_; }
    bool ended() const { return ended_; }
    const ReplayResult& result() const { return result_; }

  private:
    Engine& engine_;
    bool started_ = false;
    bool ended_ = false;
    double startTime_ = 0;
    uint64_t startSteps_ = 0;
    int startSpecial_ = 0;
    int64_t startSmashes_ = 0;
    int64_t startPasses_ = 0;
    ReplayResult result_;
};

// A hash of what the simulation holds that a run shapes: the ball and the hook, the
// corridor's pillars and the score; with the special points won and the physics steps taken
// over the run (what the player held before it is no part of it).
uint64_t runStateHash(int specialPointsWon, uint64_t physicsSteps);

}  // namespace tvk
