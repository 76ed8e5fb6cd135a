/*
 * Sorts each request into a list by the shared checks of addresses and folders; refused_ collects
 * the rejects of both methods.
 */
#include "platform/services/recorded_url_opener.h"

#include "platform/services/log.h"

namespace tvk {

bool RecordedUrlOpener::open(const std::string& url) {
    if (!isOpenableUrl(url)) {
        // The log is optional, but the refusal is recorded either way, with the address as given.
        if (log_) log_->error("open url: refused, not a web address: " + loggableUrl(url));
        refused_.push_back(url);
        return false;
    }
    opened_.push_back(url);
    return true;
}

bool RecordedUrlOpener::openFolder(const std::string& path) {
    if (!isOpenableFolder(path)) {
        if (log_) log_->error("open folder: refused, not a folder: " + loggableUrl(path));
        refused_.push_back(path);
        return false;
    }
    folders_.push_back(path);
    return true;
}

}  // namespace tvk
