#include "platform/services/recorded_url_opener.h"

#include "platform/services/log.h"

namespace tvk {

bool RecordedUrlOpener::open(const std::string& url, Done done) {
    if (!isOpenableUrl(url)) {
        if (log_) log_->error("open url: refused, not a web address: " + loggableUrl(url));
        refused_.push_back(url);
        return answer(done, false);
    }
    opened_.push_back(url);
    if (failing_ && log_) log_->error("open url: the helper failed for " + loggableUrl(url));
    // Handed on: whether the helper then fails comes back later, as on the desktop.
    answer(done, !failing_);
    return true;
}

bool RecordedUrlOpener::openFolder(const std::string& path, Done done) {
    if (!isOpenableFolder(path)) {
        if (log_) log_->error("open folder: refused, not a folder: " + loggableUrl(path));
        refused_.push_back(path);
        return answer(done, false);
    }
    folders_.push_back(path);
    if (failing_ && log_) log_->error("open folder: the helper failed for " + loggableUrl(path));
    // Handed on: whether the helper then fails comes back later, as on the desktop.
    answer(done, !failing_);
    return true;
}

bool RecordedUrlOpener::answer(Done& done, bool opened) {
    if (done) answers_.emplace_back(std::move(done), opened);
    return opened;
}

// Taken out first: an answer may ask for another opening.
void RecordedUrlOpener::poll() {
    if (answers_.empty()) return;
    auto answers = std::move(answers_);
    answers_.clear();
    for (auto& [done, opened] : answers)
        done(opened);
}

}  // namespace tvk
