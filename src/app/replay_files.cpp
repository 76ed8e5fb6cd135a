#include "app/replay_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/output_file.h"
#include "replay/replay_proof.h"

namespace tvk {

std::string readReplayFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return shownValue(path) + " is a folder";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot read " + shownValue(path) + ": " + std::strerror(errno);
    bytes.clear();
    char chunk[1 << 16];
    size_t n = 0;
    std::string why;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.append(chunk, n);
        if (bytes.size() > kLargestReplayFile) {
            why = shownValue(path) + " is too large for a replay";
            break;
        }
    }
    if (why.empty() && std::ferror(f)) why = "cannot read " + shownValue(path);
    std::fclose(f);
    return why;
}

std::string writeReplayFile(const std::string& path, std::string_view bytes) {
    if (std::string why = replaceableProblem(path); !why.empty())
        return "cannot save a replay as " + shownValue(path) + ": " + why;
    std::filesystem::path partial;
    int fd = createBeside(path, partial);
    if (fd < 0) return "cannot save a replay as " + shownValue(path) + ": " + std::strerror(errno);
    size_t done = 0;
    std::string why;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            why = std::strerror(errno);
            break;
        }
        done += size_t(w);
    }
    if (why.empty() && ::fsync(fd) != 0) why = std::strerror(errno);
    ::close(fd);
    if (why.empty()) why = replaceWith(partial, path);
    if (!why.empty()) {
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        return "cannot save a replay as " + shownValue(path) + ": " + why;
    }
    return {};
}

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
    if (proof.verdict != ReplayProof::Verdict::Unreadable) {
        line["distance"] = proof.distance;
        line["score"] = proof.score;
        line["rings"] = {{"smashed", proof.ringsSmashed}, {"passed", proof.ringsPassed}};
        line["special_points"] = proof.specialPoints;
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
