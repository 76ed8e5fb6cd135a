#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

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
    // The clock must outlive the writer.
    static std::unique_ptr<TraceWriter> open(const std::filesystem::path& path,
                                             const TraceClock& clock, std::string* error = nullptr);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Fields that are an object become keys of the line (a field named like one of the
    // first four keys is dropped: those always hold the writer's values); any other
    // non-null value goes under "value".
    void emit(std::string_view ev, nlohmann::json fields) override;

    // True once a line could not be written (a full disk): later lines are still tried.
    bool failed() const { return failed_; }

  private:
    TraceWriter(std::FILE* file, const TraceClock& clock) : file_(file), clock_(clock) {}

    std::FILE* file_;
    const TraceClock& clock_;
    bool failed_ = false;
};

}  // namespace tvk
