#include "tools/trace_writer.h"

#include <cerrno>
#include <cstring>

namespace tvk {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::filesystem::path& path,
                                               const TraceClock& clock, std::string* error,
                                               Log* log) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        if (error != nullptr)
            *error = "cannot open trace file " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TraceWriter>(new TraceWriter(file, path, clock, log));
}

TraceWriter::~TraceWriter() {
    finish();
}

bool TraceWriter::finish() {
    if (file_) {
        errno = 0;
        if (std::fclose(file_) != 0) fail(errno);
        file_ = nullptr;
    }
    return !failed_;
}

void TraceWriter::fail(int err) {
    if (failed_) return;
    failed_ = true;
    if (!log_) return;
    // The log may write into this trace too; that line is dropped rather than retried.
    reporting_ = true;
    log_->error("trace: cannot write " + path_.string() + ": " +
                (err ? std::strerror(err) : "write failed") + "; the trace is incomplete");
    reporting_ = false;
}

void TraceWriter::emit(std::string_view ev, nlohmann::json fields) {
    if (reporting_ || !file_) return;
    nlohmann::ordered_json line;
    line["frame"] = clock_.frame();
    line["t"] = clock_.gameTime();
    line["rt"] = clock_.realTime();
    line["ev"] = std::string(ev);
    if (fields.is_object()) {
        // emplace keeps the header's values when a field reuses one of its keys.
        for (auto& [key, value] : fields.items())
            line.emplace(key, std::move(value));
    } else if (!fields.is_null()) {
        line["value"] = std::move(fields);
    }
    // Replace bad UTF-8 rather than throw: a stray byte in a logged name must not stop
    // the game, and the line stays valid JSON.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text.push_back('\n');
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    if (std::fflush(file_) != 0) written = false;
    if (!written) {
        fail(errno);
        // A stream in error keeps failing; clear it so a later line may still get through.
        std::clearerr(file_);
    }
}

}  // namespace tvk
