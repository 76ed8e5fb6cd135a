#pragma once

#include <cstdio>

#include "platform/services/tee_log.h"

namespace tvk {

// The desktop log: "tavrik: error: ..." (and with --verbose "tavrik: debug: ...") on stderr,
// one line per event, as terminal programs write theirs.
class StderrLog : public TeeLog {
  public:
    // Another stream (a file) is for tests; the log does not own or close it.
    explicit StderrLog(LogVerbosity verbosity = LogVerbosity::normal, std::FILE* out = stderr)
        : verbosity_(verbosity), out_(out) {}

  protected:
    void write(LogLevel level, std::string_view line) override;

  private:
    LogVerbosity verbosity_;
    std::FILE* out_;
};

}  // namespace tvk
