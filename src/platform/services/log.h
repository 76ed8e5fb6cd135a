#pragma once

#include <string_view>

namespace tvk {

// The debug log: one plain line per event, two levels only.
class Log {
  public:
    virtual ~Log() = default;
    virtual void debug(std::string_view line) = 0;
    virtual void error(std::string_view line) = 0;
};

}  // namespace tvk
