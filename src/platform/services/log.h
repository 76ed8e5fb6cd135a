#pragma once

#include <string_view>

namespace tvk {

// How much of the log a player sees on the terminal: errors only by default, the debug
// lines too with --verbose, nothing with --quiet. The trace always gets every line.
enum class LogVerbosity { quiet, normal, verbose };

// The debug log: one plain line per event, two levels only.
class Log {
  public:
    virtual ~Log() = default;
    virtual void debug(std::string_view line) = 0;
    virtual void error(std::string_view line) = 0;
};

}  // namespace tvk
