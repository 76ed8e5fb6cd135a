/*
 * Stores log lines in memory in the order they were written and answers questions about their
 * texts.
 */
#include "platform/core/memory_log.h"

#include <algorithm>

namespace tvk {

std::vector<std::string> MemoryLog::texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const LogLine& line : lines_)
        out.push_back(line.text);
    return out;
}

// Matches a whole line exactly; a part of a line does not count.
bool MemoryLog::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& line) { return line.text == text; });
}

void MemoryLog::write(LogLevel level, std::string_view line) {
    lines_.push_back({level, std::string(line)});
}

}  // namespace tvk
