#include <emscripten.h>

#include "platform/core/log.h"
#include "platform/services/page_url_opener.h"

namespace tvk {
namespace {

// 1 when the browser opened a tab; 0 when it would not (a pop-up blocker, or no window at
// all). The opened page's handle back to us is cut at once.
// clang-format off
EM_JS(int, openInNewTab, (const char* url), {
    if (typeof window === "undefined" || typeof window.open !== "function") return 0;
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    try { tab.opener = null; } catch (e) {}
    return 1;
});
// clang-format on

}  // namespace

bool PageUrlOpener::open(const std::string& url, Done done) {
    if (!isOpenableUrl(url)) {
        log_.error("open url: refused, not a web address: " + loggableUrl(url));
        return answers_.add(done, false);
    }
    if (!openInNewTab(url.c_str())) {
        log_.error("open url: the browser did not open a tab for " + loggableUrl(url));
        return answers_.add(done, false);
    }
    return answers_.add(done, true);
}

bool PageUrlOpener::openFolder(const std::string& path, Done done) {
    log_.error("open folder: the browser has no folders to show: " + loggableUrl(path));
    return answers_.add(done, false);
}

void PageUrlOpener::poll() {
    answers_.deliver();
}

}  // namespace tvk
