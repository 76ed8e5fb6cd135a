/*
 * Moves replays between disk and memory, giving back an empty string for success and one line of
 * text for a failure. Opening reads the whole file under a size limit and then decodes it.
 * Exporting encodes first, then writes a partial file beside the target, which takes the target's
 * name only after a flush.
 */
#include "replay/replay_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/output_file.h"

namespace tvk {

std::string readReplayFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    // Asked first because on some systems fopen opens a folder and only the read then fails.
    if (std::filesystem::is_directory(path, ec)) return shownValue(path) + " is a folder";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot read " + shownValue(path) + ": " + std::strerror(errno);
    bytes.clear();
    char chunk[1 << 16];
    size_t n = 0;
    std::string why;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.append(chunk, n);
        // Checked after each chunk, so at most 64 KiB beyond the limit is held before reading
        // stops; `bytes` then keeps what was read.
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
        // An interrupted write is tried again; a short one moves `done` on and the loop sends the
        // rest.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            why = std::strerror(errno);
            break;
        }
        done += size_t(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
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

std::string openReplayFile(const std::string& path, Replay& out) {
    std::string bytes;
    if (std::string why = readReplayFile(path, bytes); !why.empty()) return why;
    std::string why;
    if (!decodeReplay(bytes, out, &why)) return shownValue(path) + ": " + why;
    return {};
}

std::string exportReplayFile(const std::string& path, const Replay& replay) {
    return writeReplayFile(path, encodeReplay(replay));
}

}  // namespace tvk
