#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/prefs/memory_prefs_store.h"
#include "replay/replay.h"
#include "replay/replay_player.h"
#include "replay/replay_viewing.h"
#include "scene/scene_settings.h"

namespace tvk {

struct Runtime;

// Watching a replay in the game's own engine: a fresh load of the game scene played by the
// replay's frames, under the viewer's screen. While it lasts the run stream has the
// replay's seed and the saved data is a scratch store of its own, so the run played again
// counts nothing of the player's; leaving gives the engine back as it was and opens the
// main menu in a fresh load.
//
// The session calls `runFrame` in place of the engine's frame while `active()`: at 2x or 4x
// it plays that many of the replay's frames and draws the last, a skip plays all that are
// left at once.
class ReplayWatch final : public ReplayViewing {
  public:
    // What the engine goes back to once the watch ends.
    struct Live {
        InputDevice* input = nullptr;  // the player's pointer: it presses the viewer's buttons
        PressRouter* router = nullptr;
        FrameTap* tap = nullptr;
        FrameRenderer* renderer = nullptr;
        SceneBuilder scene;  // the game scene as a normal load builds it
    };

    ReplayWatch(Runtime& rt, Live live, SceneSettings settings);
    ~ReplayWatch() override;
    ReplayWatch(const ReplayWatch&) = delete;
    ReplayWatch& operator=(const ReplayWatch&) = delete;

    void watch(const Replay& replay) override { start(replay); }

    // Opens the viewer on `replay` (kept as given); one of another version is not played,
    // the viewer says so over a normal load of the scene.
    void start(Replay replay);
    bool active() const { return active_; }
    void runFrame();

    const ReplayPlayer* player() const { return player_.get(); }
    int speed() const { return speed_; }

  private:
    void stop();

    Runtime& rt_;
    Live live_;
    SceneSettings settings_;
    Replay replay_;
    std::unique_ptr<ReplayPlayer> player_;
    std::unique_ptr<MemoryPrefsStore> scratch_;
    std::string refusal_;
    bool opening_ = false;  // the viewer opens over the load once it is built
    PrefsStore* livePrefs_ = nullptr;
    bool active_ = false;
    bool leaving_ = false;
    bool skipping_ = false;
    int speed_ = 1;
};

}  // namespace tvk
