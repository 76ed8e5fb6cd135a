#pragma once

#include <cstdio>

#include "platform/services/tee_log.h"

namespace tvk {

// The desktop log: "debug: ..." or "error: ..." on stderr, one line per event.
class StderrLog : public TeeLog {
  public:
    // Another stream (a file) is for tests; the log does not own or close it.
    explicit StderrLog(std::FILE* out = stderr) : out_(out) {}

  protected:
    void write(LogLevel level, std::string_view line) override;

  private:
    std::FILE* out_;
};

}  // namespace tvk
