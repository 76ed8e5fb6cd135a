#include "tools/trace_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/core/output_file.h"

namespace tvk {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::filesystem::path& path,
                                               const TraceClock& clock, std::string* error,
                                               Log* log) {
    auto failed = [&](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    // A pipe, a device or a link at the path is never opened: a pipe would hold the game
    // before it starts and a link would have it write over another file.
    if (std::string why = checkOutputTarget(path, "a trace"); !why.empty()) return failed(why);
    // The trace goes into a file of our own that takes the path's name at once, so that a
    // killed run still leaves its lines there.
    std::filesystem::path partial;
    int fd = createBeside(path, partial);
    if (fd < 0)
        return failed("cannot save a trace as " + shownValue(path.string()) + ": " +
                      std::strerror(errno));
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        int err = errno;
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        return failed("cannot save a trace as " + shownValue(path.string()) + ": " +
                      std::strerror(err));
    }
    if (std::string why = replaceWith(partial, path); !why.empty()) {
        std::fclose(file);
        return failed("cannot save a trace as " + shownValue(path.string()) + ": " + why);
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
    failure_ = "trace: cannot write " + shownValue(path_.string()) + ": " +
               (err ? std::strerror(err) : "write failed") + "; the trace is incomplete";
    if (!log_) return;
    // The log may write into this trace too; that line is dropped rather than retried.
    reporting_ = true;
    log_->error(failure_);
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
        line["value"] = fields;  // another json type: a copy either way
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
