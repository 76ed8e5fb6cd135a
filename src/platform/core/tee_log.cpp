/*
 * Hands each line to the backend first, then copies it into the trace when one is attached.
 */
#include "platform/core/tee_log.h"

#include <string>

namespace tvk {

std::string_view levelName(LogLevel level) {
    return level == LogLevel::error ? "error" : "debug";
}

void TeeLog::record(LogLevel level, std::string_view line) {
    write(level, line);
    if (trace_ == nullptr) return;
    trace_->emit("log", {{"level", levelName(level)}, {"text", std::string(line)}});
}

}  // namespace tvk
