#include "replay/replay_proof.h"

namespace tvk {

ReplayProof proveReplay(std::string_view) {
    ReplayProof proof;
    proof.reason = "this build reads no replays";
    return proof;
}

}  // namespace tvk
