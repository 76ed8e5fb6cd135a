/*
 * Turns the outcome of a replay proof into a line of JSON on standard output and a process exit
 * status. The bytes are read here and handed to proveReplay, which decodes and plays them; a file
 * that cannot be read gives a line with the reason alone.
 */
#include "app/replay_files.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "replay/replay_file.h"
#include "replay/replay_proof.h"

namespace tvk {

int verifyReplayFile(const std::string& path) {
    nlohmann::ordered_json line;
    std::string bytes;
    if (std::string why = readReplayFile(path, bytes); !why.empty()) {
        line["valid"] = false;
        line["reason"] = why;
        std::printf("%s\n", line.dump().c_str());
        return 2;
    }
    ReplayProof proof = proveReplay(bytes);
    line["valid"] = proof.verdict == ReplayProof::Verdict::Valid;
    // The figures are those of the run as played again, not those stored in the file, for a valid
    // and an invalid replay alike.
    if (proof.verdict != ReplayProof::Verdict::Unreadable) {
        line["distance"] = proof.distance;
        line["score"] = proof.score;
        line["rings"] = {{"smashed", proof.ringsSmashed}, {"passed", proof.ringsPassed}};
        line["special_points"] = proof.specialPoints;
        // Rounded to the millisecond: 12.34567 prints as 12.346.
        line["game_seconds"] = std::round(proof.gameSeconds * 1000) / 1000;
        line["seed"] = proof.seed;
        line["mode"] = proof.mode;
        if (!proof.date.empty()) line["date"] = proof.date;
        line["version"] = proof.gameVersion;
        line["build"] = proof.build;
    }
    if (!proof.reason.empty()) line["reason"] = proof.reason;
    std::printf("%s\n", line.dump().c_str());
    switch (proof.verdict) {
        case ReplayProof::Verdict::Valid:
            return 0;
        case ReplayProof::Verdict::Invalid:
            return 1;
        case ReplayProof::Verdict::Unreadable:
            break;
    }
    return 2;
}

}  // namespace tvk
