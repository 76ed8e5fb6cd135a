#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "platform/core/tee_log.h"

namespace tvk {

// The desktop log: "<name>: error: ..." (and with --verbose "<name>: debug: ...") on stderr,
// one line per event, as terminal programs write theirs, `name` being the application's.
class StderrLog : public TeeLog {
  public:
    // Another stream (a file) is for tests; the log does not own or close it.
    explicit StderrLog(std::string name, LogVerbosity verbosity = LogVerbosity::normal,
                       std::FILE* out = stderr)
        : name_(std::move(name)), verbosity_(verbosity), out_(out) {}

  protected:
    void write(LogLevel level, std::string_view line) override;

  private:
    std::string name_;
    LogVerbosity verbosity_;
    std::FILE* out_;
};

}  // namespace tvk
