#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "world/ghost_ball.h"

namespace tvk {

class PrefsStore;

// The day's best attempt, kept with the saved data so that the next launch's attempts at
// that day's corridor fly it too. One value holds the day, the score and the whole track,
// so a write that is cut short leaves the one before; a new day's best replaces the last,
// so only one day's track is ever kept.
//
// The track keeps a pose at most every `kGhostKeptEvery` physics steps, more often where the
// ball or the thrown hook turns (so that no step between two kept poses is off the straight
// line between them by more than `kGhostStraightEnough` world units) and at the first and last step
// of every throw of the rope. The ball is kept as steps from the ball kept before and the hook as
// steps from the ball, in units of `kGhostPrecision` world units; whether the rope was out
// is kept for every step. Read back, the steps between two kept poses are filled in by the
// count of steps, as the ball is drawn between its steps. A five-minute attempt takes a few
// tens of KB.
inline constexpr int kGhostKeptEvery = 5;
inline constexpr float kGhostStraightEnough = 0.02f;
inline constexpr float kGhostPrecision = 1.f / 1024;
inline constexpr std::string_view kGhostDayKey = "GHOSTDAY";

struct KeptGhost {
    std::string day;  // YYYY-MM-DD
    int score = 0;
    GhostTrack track;
};

// The track's bytes, and back; false (and `out` empty) for bytes that are not a track as
// encodeGhostTrack writes one.
std::string encodeGhostTrack(const GhostTrack& track);
bool decodeGhostTrack(std::string_view bytes, GhostTrack& out);

// The kept best of `day`, or nullopt when there is none or it cannot be read.
std::optional<KeptGhost> readKeptGhost(const PrefsStore& store, std::string_view day);
// Keeps `ghost` in place of what is kept, unless that is of a later day.
void keepGhost(PrefsStore& store, const KeptGhost& ghost);

}  // namespace tvk
