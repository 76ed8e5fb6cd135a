/*
 * Plays a recorded run in a throwaway runtime and hands back its result. One ReplayPlayer is both
 * the engine's input device and its frame tap, and decides when the frame loop stops.
 */
#include "app/replay_playback.h"

#include "app/runtime.h"
#include "platform/core/memory_log.h"
#include "platform/prefs/memory_prefs_store.h"
#include "replay/replay_player.h"
#include "scene/game_scene.h"

namespace tvk {

bool playReplayHeadless(const Replay& replay, ReplayResult& played, std::string* why) {
    Runtime rt;
    rt.log = std::make_unique<MemoryLog>();
    // The seed here and the clock below come from the replay, so what the game draws from them
    // starts as it did in the recording.
    rt.random = std::make_unique<SeededRandom>(replay.seed);
    rt.prefs = std::make_unique<MemoryPrefsStore>();
    rt.clock = std::make_unique<FakeClock>(replay.recordedAt);
    std::string error;
    if (!rt.install("", &error)) {
        if (why) *why = error;
        return false;
    }
    // The first run of a new profile opens the tutorial: that screen stops the clock, which
    // the recorded frame times already hold.
    rt.prefs->setInt("TUTORIALSHOWN", 1);

    ReplayPlayer player(rt.engine, replay);
    rt.engine.setInputDevice(&player);
    rt.engine.setFrameTap(&player);
    player.prepareLoad();
    rt.engine.loadScene(kGameSceneName, gameSceneBuilder(SceneSettings{}));
    while (!player.finished())
        rt.engine.runFrame();
    // The engine holds plain pointers to the local player, which is destroyed before rt, so they
    // are cleared first.
    rt.engine.setFrameTap(nullptr);
    rt.engine.setInputDevice(nullptr);
    // Copied out ahead of the checks below, so the caller has the figures even when the answer is
    // false.
    played = player.result();
    rt.close();
    if (player.endedEarly()) {
        if (why) *why = "the run ended before its last recorded frame";
        return false;
    }
    if (!player.runEnded()) {
        if (why) *why = "the run did not end with its last recorded frame";
        return false;
    }
    return true;
}

}  // namespace tvk
