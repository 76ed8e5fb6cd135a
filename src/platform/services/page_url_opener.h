#pragma once

#include <string>

#include "platform/services/url_opener.h"

namespace tvk {

class Log;

// The browser's way: the address opens in a new tab with `window.open`, after the same
// checks as on the desktop. The new page gets no handle back to the game's page.
class PageUrlOpener final : public UrlOpener {
  public:
    explicit PageUrlOpener(Log& log) : log_(log) {}

    bool open(const std::string& url) override;
    // A page has no folders of ours to show.
    bool openFolder(const std::string& path) override;
    bool canOpenFolders() const override { return false; }

  private:
    Log& log_;
};

}  // namespace tvk
