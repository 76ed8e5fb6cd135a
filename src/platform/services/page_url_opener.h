#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/url_opener.h"

namespace tvk {

class Log;

// The browser's way: the address opens in a new tab with `window.open`, after the same
// checks as on the desktop. The new page gets no handle back to the game's page. Whether the
// browser opened the tab is known at once; it is answered at the next poll, as elsewhere.
class PageUrlOpener final : public UrlOpener {
  public:
    explicit PageUrlOpener(Log& log) : log_(log) {}

    using UrlOpener::open;
    using UrlOpener::openFolder;
    bool open(const std::string& url, Done done) override;
    // A page has no folders of ours to show.
    bool openFolder(const std::string& path, Done done) override;
    bool canOpenFolders() const override { return false; }
    void poll() override;

  private:
    Log& log_;
    OpeningAnswers answers_;
};

}  // namespace tvk
