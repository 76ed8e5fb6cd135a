#include "board/prover.h"

#include <mutex>

#include "replay/replay_proof.h"

namespace tvk::board {

ProverVerdict ReplayProver::prove(std::string_view replay) {
    // The game's simulation keeps state for the whole process (the table behind every object
    // handle, each component's single live instance): one replay at a time is played in a
    // process, whatever the number of worker threads.
    static std::mutex playing;
    std::lock_guard lock(playing);
    const ReplayProof proof = proveReplay(replay);
    ProverVerdict v;
    switch (proof.verdict) {
        case ReplayProof::Verdict::Valid:
            v.kind = ProverVerdict::Kind::Valid;
            break;
        case ReplayProof::Verdict::Invalid:
            v.kind = ProverVerdict::Kind::Invalid;
            break;
        case ReplayProof::Verdict::Unreadable:
            v.kind = ProverVerdict::Kind::Unreadable;
            break;
    }
    v.reason = proof.reason;
    v.mode = proof.mode;
    v.date = proof.date;
    v.distance = proof.distance;
    v.score = proof.score;
    return v;
}

}  // namespace tvk::board
