#include "platform/core/stderr_log.h"

#include <string>

namespace tvk {

void StderrLog::write(LogLevel level, std::string_view line) {
    if (verbosity_ == LogVerbosity::quiet) return;
    if (level == LogLevel::debug && verbosity_ != LogVerbosity::verbose) return;
    // One buffer, one write: lines from a crash or another thread never interleave mid-line.
    // Whatever a line quotes, it stays one line of text on the terminal.
    std::string out;
    out.reserve(name_.size() + line.size() + 16);
    out.append(name_).append(": ").append(levelName(level)).append(": ").append(oneLogLine(line));
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), out_);
    std::fflush(out_);
}

}  // namespace tvk
