#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/engine/trace.h"

namespace tvk {

// Where the trace reads the time of each event; the engine implements it.
struct TraceClock {
    virtual ~TraceClock() = default;
    virtual uint64_t frame() const = 0;   // frames since launch
    virtual double gameTime() const = 0;  // game seconds since launch
    virtual double realTime() const = 0;  // real seconds since launch
};

// Writes the trace as JSON lines: one object per event, its keys frame, t, rt, ev first,
// then the event's fields. Each line is flushed, so a killed run leaves a readable trace.
class TraceWriter : public Trace {
  public:
    // Null when the file cannot be created; `error` (when given) then says why, as one line.
    // Only a regular file at the path is replaced (see output_file.h), with a new file.
    // The clock, and the log when given, must outlive the writer. The first line that cannot
    // be written is reported there as one error line; later failures are not.
    static std::unique_ptr<TraceWriter> open(const std::filesystem::path& path,
                                             const TraceClock& clock, std::string* error = nullptr,
                                             Log* log = nullptr);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Fields that are an object become keys of the line (a field named like one of the
    // first four keys is dropped: those always hold the writer's values); any other
    // non-null value goes under "value".
    void emit(std::string_view ev, nlohmann::json fields) override;

    // True once a line could not be written (a full disk): later lines are still tried.
    bool failed() const { return failed_; }
    // What went wrong with the first line lost, as one line; empty while none was.
    const std::string& failure() const { return failure_; }
    // Closes the file; false when anything written since open was lost, including at close.
    bool finish();

  private:
    TraceWriter(std::FILE* file, std::filesystem::path path, const TraceClock& clock, Log* log)
        : file_(file), path_(std::move(path)), clock_(clock), log_(log) {}
    void fail(int err);

    std::FILE* file_;
    std::filesystem::path path_;
    const TraceClock& clock_;
    Log* log_;
    bool failed_ = false;
    bool reporting_ = false;
    std::string failure_;
};

}  // namespace tvk
