#pragma once

#include <string_view>

#include "platform/core/log.h"
#include "platform/engine/trace.h"

namespace tvk {

enum class LogLevel { debug, error };

// "debug" or "error": the prefix on stderr and the level in the trace.
std::string_view levelName(LogLevel level);

// Shared front of the log backends: each line goes to the backend and, when a trace is
// attached, also into the trace as {"ev":"log","level":...,"text":...}, so a trace read
// alone tells the same story as the log.
class TeeLog : public Log {
  public:
    void setTrace(Trace* trace) { trace_ = trace; }
    Trace* trace() const { return trace_; }

    void debug(std::string_view line) final { record(LogLevel::debug, line); }
    void error(std::string_view line) final { record(LogLevel::error, line); }

  protected:
    virtual void write(LogLevel level, std::string_view line) = 0;

  private:
    void record(LogLevel level, std::string_view line);

    Trace* trace_ = nullptr;
};

}  // namespace tvk
