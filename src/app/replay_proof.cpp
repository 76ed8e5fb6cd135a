/*
 * Proves a replay by playing it again: the bytes are decoded, the game version is compared, the
 * run is played headless and its result is held against the recorded one. The same proof object is
 * returned from each stage, filled as far as the work got: the recording's details after decoding,
 * the figures after playback.
 */
#include "replay/replay_proof.h"

#include "app/replay_playback.h"
#include "replay/replay.h"

namespace tvk {

namespace {

void takeResult(ReplayProof& proof, const ReplayResult& r) {
    proof.distance = r.distance;
    proof.score = r.score;
    proof.ringsSmashed = r.ringsSmashed;
    proof.ringsPassed = r.ringsPassed;
    proof.specialPoints = r.specialPoints;
    proof.gameSeconds = r.gameSeconds;
}

// The first figure that differs, for the reason.
std::string difference(const ReplayResult& recorded, const ReplayResult& played) {
    // The casts let one table hold counts and seconds alike. Its order decides what is reported:
    // if distance and score both differ, only distance is named.
    struct Figure {
        const char* name;
        double recorded, played;
    } figures[] = {
        {"distance", double(recorded.distance), double(played.distance)},
        {"score", double(recorded.score), double(played.score)},
        {"rings smashed", double(recorded.ringsSmashed), double(played.ringsSmashed)},
        {"rings passed", double(recorded.ringsPassed), double(played.ringsPassed)},
        {"special points", double(recorded.specialPoints), double(played.specialPoints)},
        {"game seconds", recorded.gameSeconds, played.gameSeconds},
    };
    for (const Figure& f : figures) {
        // Compared exactly, without a tolerance, so game seconds must match to the last bit. In
        // the text a distance of 118 reads 118.000000.
        if (f.recorded != f.played)
            return std::string("the ") + f.name + " played again (" + std::to_string(f.played) +
                   ") is not the recorded one (" + std::to_string(f.recorded) + ")";
    }
    // Reached when the results compare unequal through something the table does not list.
    return "the final state played again is not the recorded one";
}

}  // namespace

ReplayProof proveReplay(std::string_view bytes) {
    ReplayProof proof;
    Replay replay;
    // On failure decodeReplay leaves its reason in the proof, and the other fields stay as
    // constructed.
    if (!decodeReplay(bytes, replay, &proof.reason)) return proof;
    proof.gameVersion = replay.gameVersion;
    proof.build = replay.build;
    proof.mode = runModeName(replay.mode);
    proof.date = replay.date;
    proof.seed = replay.seed;
    // Another version plays another game: it cannot be proved here either way.
    if (replay.gameVersion != replayGameVersion()) {
        proof.reason = "recorded by version " + replay.gameVersion + " of the game; this is " +
                       replayGameVersion();
        return proof;
    }

    ReplayResult played;
    std::string why;
    bool ended = playReplayHeadless(replay, played, &why);
    // Taken before the checks, so an invalid proof also carries the figures that were reached.
    takeResult(proof, played);
    // A run that ended elsewhere than its recording is invalid whatever its figures, and
    // playback's own reason is kept.
    if (!ended) {
        proof.verdict = ReplayProof::Verdict::Invalid;
        proof.reason = why;
        return proof;
    }
    if (!(played == replay.result)) {
        proof.verdict = ReplayProof::Verdict::Invalid;
        proof.reason = difference(replay.result, played);
        return proof;
    }
    proof.verdict = ReplayProof::Verdict::Valid;
    proof.reason.clear();
    return proof;
}

}  // namespace tvk
