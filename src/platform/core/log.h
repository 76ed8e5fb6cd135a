#pragma once

#include <string>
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

// A value from outside (an option's value, a path) as a log line shows it: control
// characters and bytes that are no UTF-8 written as escapes (\n, \x1b; a backslash as \\),
// and cut to `limit` characters with "..." after. Shown this way a value keeps its line one
// line and reaches the terminal as text, whatever it holds.
std::string shownValue(std::string_view value, size_t limit = 200);

// A whole line with its control characters escaped as shownValue does, nothing cut: what a
// log writes, so that nothing it is given can make two lines or drive the terminal.
std::string oneLogLine(std::string_view line);

}  // namespace tvk
