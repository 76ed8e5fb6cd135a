#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replay/run_streams.h"

namespace tvk {

// The file name ending of an exported replay.
inline constexpr std::string_view kReplayFileExtension = ".tavrik-replay";
// The layout of the bytes below; a reader refuses any other.
inline constexpr uint32_t kReplayFormatVersion = 1;
// The most frames a replay holds: a day and a half at 60 frames a second, about 15 s to
// prove. A file of a few bytes could otherwise ask for hours of playing again.
inline constexpr uint64_t kLongestReplayFrames = uint64_t(8) << 20;

// The version of the game that records (and alone can prove) a replay, and its kind of build:
// "desktop" or "browser".
const char* replayGameVersion();
const char* replayBuildKind();

// Frames in a row that are alike: the same game time each and the pointer held or not all
// through, as the game saw it (a press that a screen's button or a full-screen layer took is
// not the game's). A span with `pressed` is one frame, the one in which the press went down.
struct ReplaySpan {
    float gameDelta = 0;  // game seconds of each frame (0 while paused)
    bool held = false;
    bool pressed = false;
    uint32_t frames = 1;
};

// What a run came to.
struct ReplayResult {
    int distance = 0;  // run distance, truncated
    int score = 0;
    int ringsSmashed = 0;
    int ringsPassed = 0;  // through the outer ring
    int specialPoints = 0;
    double gameSeconds = 0;  // from the start of the run to the ball's end, pauses left out
    uint64_t stateHash = 0;  // of the simulation as the run ended

    bool operator==(const ReplayResult&) const = default;
};

// A run as recorded from the load of the scene that built its corridor to the frame in which
// it ended: everything a fresh headless game needs to play it again exactly.
struct Replay {
    uint32_t formatVersion = kReplayFormatVersion;
    std::string gameVersion;
    std::string build;  // "desktop" or "browser"
    uint64_t seed = 0;  // of the run's own stream
    RunMode mode = RunMode::normal;
    std::string date;        // YYYY-MM-DD of the daily corridor, else empty
    std::string ringDesign;  // what was worn: drawn, never simulated
    int64_t recordedAt = 0;  // when the run ended, seconds since 1970-01-01 UTC

    // The game clock as the scene's first frame began: game seconds since launch and the
    // game time not yet spent on physics steps.
    double startTime = 0;
    double startAccumulator = 0;
    // How the run began: as the scene loaded (play again), or in the input of the frame
    // `startFrame` (counted from the first frame of the load), by the play button.
    bool startsOnLoad = false;
    uint32_t startFrame = 0;

    std::vector<ReplaySpan> spans;
    ReplayResult result;

    uint64_t frameCount() const;
};

// The bytes of a replay: compact (a five-minute run is a few kilobytes) and closed by a
// checksum over all of them, so that any changed byte makes the file unreadable.
std::string encodeReplay(const Replay& replay);
// False, with `why`, when the bytes are no replay this build can read.
bool decodeReplay(std::string_view bytes, Replay& out, std::string* why);

}  // namespace tvk
