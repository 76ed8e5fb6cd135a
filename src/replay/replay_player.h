#pragma once

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "replay/replay.h"
#include "replay/run_watch.h"

namespace tvk {

// Plays a replay into a game scene freshly loaded with the replay's seed: the engine's frame
// tap and input device at once, it gives every frame the recorded game time and pointer and
// starts the run where the recording did. The engine needs no press router (the recorded
// pointer is what the game saw, past the screens). Once every frame is played, `finished()`
// holds and `result()` is what the run came to here.
class ReplayPlayer final : public FrameTap, public InputDevice {
  public:
    ReplayPlayer(Engine& engine, const Replay& replay);

    // Before the scene loads: a run that began with the load begins so again.
    void prepareLoad() const;

    void frameBegins(float& frameDelta) override;
    PointerReport samplePointer() override;

    bool finished() const { return finished_; }
    // The run ended before its last recorded frame: the playback went its own way.
    bool endedEarly() const { return endedEarly_; }
    // The run ended (in the frame after the last played, when it went as recorded).
    bool runEnded() const { return watch_.ended(); }
    const ReplayResult& result() const { return watch_.result(); }
    uint64_t framesPlayed() const { return frame_; }

  private:
    const ReplaySpan* current() const {
        return span_ < replay_.spans.size() ? &replay_.spans[span_] : nullptr;
    }

    Engine& engine_;
    const Replay& replay_;
    RunWatch watch_;
    size_t span_ = 0;
    uint32_t inSpan_ = 0;
    uint64_t frame_ = 0;
    uint64_t total_ = 0;
    bool finished_ = false;
    bool endedEarly_ = false;
};

}  // namespace tvk
