#pragma once

#include <string>
#include <vector>

#include "platform/services/url_opener.h"

namespace tvk {

class Log;

// Headless and tests: keeps the addresses it was asked to open and opens nothing. It
// refuses what the desktop opener refuses.
class RecordedUrlOpener final : public UrlOpener {
  public:
    explicit RecordedUrlOpener(Log* log = nullptr) : log_(log) {}

    bool open(const std::string& url) override;
    bool openFolder(const std::string& path) override;

    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& refused() const { return refused_; }
    const std::vector<std::string>& folders() const { return folders_; }

  private:
    Log* log_;
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
    std::vector<std::string> folders_;
};

}  // namespace tvk
