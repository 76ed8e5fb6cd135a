#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/frame_polled.h"

namespace tvk {

// Opens a web address in the player's browser (or the store's page in it).
class UrlOpener : public FramePolled {
  public:
    // How an opening ended, once it is known: true when the desktop (or the browser) took
    // it, false when it was refused, could not be started or said it failed. Called once, at a
    // later poll, never inside the call that asked.
    using Done = std::function<void(bool opened)>;

    virtual ~UrlOpener() = default;
    // Only http and https addresses are opened; anything else is refused with one log line
    // and false.
    virtual bool open(const std::string& url, Done done) = 0;
    bool open(const std::string& url) { return open(url, nullptr); }
    // Shows a folder of ours (where shares are saved) in the desktop's file manager. Only an
    // absolute path to an existing folder, without control characters, is handed on, as one
    // argument; anything else is refused with one log line and false.
    virtual bool openFolder(const std::string& path, Done done) = 0;
    bool openFolder(const std::string& path) { return openFolder(path, nullptr); }
    // False where there are no folders to show (the browser).
    virtual bool canOpenFolders() const { return true; }
};

// Answers a backend knows at once, held for its next poll, as the interface promises.
class OpeningAnswers {
  public:
    // Keeps `done`'s answer (when there is a `done`); returns `opened`.
    bool add(UrlOpener::Done& done, bool opened);
    // Tells every kept answer; one may ask for another opening, which waits for the next.
    void deliver();

  private:
    std::vector<std::pair<UrlOpener::Done, bool>> answers_;
};

// An address we hand to the desktop: http:// or https:// (any case) with a host, and no
// blank or control character anywhere, so it can only ever be one web address.
bool isOpenableUrl(std::string_view url);

// A folder we hand to the desktop: absolute, free of control characters and an existing
// folder now.
bool isOpenableFolder(const std::string& path);

// The address as it may appear in one log line: control characters become '?' and the text
// is cut at 200 bytes.
std::string loggableUrl(std::string_view url);

}  // namespace tvk
