#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/url_opener.h"

namespace tvk {

class Log;

// Headless and tests: keeps the addresses it was asked to open and opens nothing. It
// refuses what the desktop opener refuses, and answers at the next poll.
class RecordedUrlOpener final : public UrlOpener {
  public:
    explicit RecordedUrlOpener(Log* log = nullptr) : log_(log) {}

    using UrlOpener::open;
    using UrlOpener::openFolder;
    bool open(const std::string& url, Done done) override;
    bool openFolder(const std::string& path, Done done) override;
    void poll() override;

    // From now on every address or folder handed on fails, as a desktop helper that exits
    // with an error does; it is still recorded as opened.
    void setFailing(bool failing) { failing_ = failing; }

    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& refused() const { return refused_; }
    const std::vector<std::string>& folders() const { return folders_; }

  private:
    Log* log_;
    bool failing_ = false;
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
    std::vector<std::string> folders_;
    OpeningAnswers answers_;
};

}  // namespace tvk
