#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/engine/engine.h"
#include "platform/services/url_opener.h"

namespace tvk {

class Log;

// The desktop's way: `xdg-open` started with the address (or folder) as its one argument, found on
// the PATH and started directly (no shell reads the address). Finished helpers are reaped at the
// next poll, so none is left behind as a zombie.
class SpawnUrlOpener final : public UrlOpener, public FramePolled {
  public:
    explicit SpawnUrlOpener(Log& log, std::string program = "xdg-open")
        : log_(log), program_(std::move(program)) {}
    ~SpawnUrlOpener() override;

    bool open(const std::string& url) override;
    bool openFolder(const std::string& path) override;
    void poll() override;

    // Helpers started and not yet reaped.
    size_t running() const { return children_.size(); }

  private:
    bool spawn(const std::string& argument);

    Log& log_;
    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace tvk
