/*
 * Decides which addresses and folders may go to the desktop, makes text fit for a log line, and
 * queues answers between add() and deliver(). The address check looks at the text alone, while the
 * folder check also asks the file system.
 */
#include "platform/services/url_opener.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace tvk {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must be given in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (startsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

bool isOpenableFolder(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    for (char c : path) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    std::error_code ec;
    // With the error code, a path that cannot be examined gives false instead of an exception.
    return std::filesystem::is_directory(path, ec);
}

std::string loggableUrl(std::string_view url) {
    std::string out(url.substr(0, 200));
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return out;
}

bool OpeningAnswers::add(UrlOpener::Done& done, bool opened) {
    if (done) answers_.emplace_back(std::move(done), opened);
    return opened;
}

void OpeningAnswers::deliver() {
    if (answers_.empty()) return;
    // Iterates over a local list, because a callback may add to answers_ and invalidate a loop
    // over it.
    auto answers = std::move(answers_);
    answers_.clear();
    for (auto& [done, opened] : answers)
        done(opened);
}

}  // namespace tvk
