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
// next poll, so none is left behind as a zombie. The helper's exit status is the answer: 0 is
// opened, anything else (or a signal) failed.
class SpawnUrlOpener final : public UrlOpener {
  public:
    explicit SpawnUrlOpener(Log& log, std::string program = "xdg-open")
        : log_(log), program_(std::move(program)) {}
    ~SpawnUrlOpener() override;

    using UrlOpener::open;
    using UrlOpener::openFolder;
    bool open(const std::string& url, Done done) override;
    bool openFolder(const std::string& path, Done done) override;
    void poll() override;

    // Helpers started and not yet reaped.
    size_t running() const { return children_.size(); }

  private:
    struct Child {
        pid_t pid;
        Done done;
    };

    bool spawn(const std::string& argument, Done& done);
    // A refusal is answered at the next poll, like every other answer.
    bool refuse(Done& done);

    Log& log_;
    std::string program_;
    std::vector<Child> children_;
    OpeningAnswers answers_;  // refusals and ended helpers, told at the next poll
};

}  // namespace tvk
