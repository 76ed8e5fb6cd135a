#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/tee_log.h"

namespace tvk {

struct LogLine {
    LogLevel level;
    std::string text;

    bool operator==(const LogLine&) const = default;
};

// Keeps every line, for tests that check what was logged and in which order.
class MemoryLog : public TeeLog {
  public:
    const std::vector<LogLine>& lines() const { return lines_; }
    // The texts alone, in order, for the common "was this logged" check.
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

  protected:
    void write(LogLevel level, std::string_view line) override;

  private:
    std::vector<LogLine> lines_;
};

}  // namespace tvk
