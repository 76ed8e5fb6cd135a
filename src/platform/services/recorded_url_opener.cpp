#include "platform/services/recorded_url_opener.h"

#include "platform/core/log.h"

namespace tvk {

bool RecordedUrlOpener::open(const std::string& url, Done done) {
    if (!isOpenableUrl(url)) {
        if (log_) log_->error("open url: refused, not a web address: " + loggableUrl(url));
        refused_.push_back(url);
        return answers_.add(done, false);
    }
    opened_.push_back(url);
    if (failing_ && log_) log_->error("open url: the helper failed for " + loggableUrl(url));
    // Handed on: whether the helper then fails comes back later, as on the desktop.
    answers_.add(done, !failing_);
    return true;
}

bool RecordedUrlOpener::openFolder(const std::string& path, Done done) {
    if (!isOpenableFolder(path)) {
        if (log_) log_->error("open folder: refused, not a folder: " + loggableUrl(path));
        refused_.push_back(path);
        return answers_.add(done, false);
    }
    folders_.push_back(path);
    if (failing_ && log_) log_->error("open folder: the helper failed for " + loggableUrl(path));
    // Handed on: whether the helper then fails comes back later, as on the desktop.
    answers_.add(done, !failing_);
    return true;
}

void RecordedUrlOpener::poll() {
    answers_.deliver();
}

}  // namespace tvk
