#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tvk {

// A private X server (Xvfb) for tests and benchmarks on machines without a display. Where
// DISPLAY is already set, that display is used and nothing is started.
class VirtualDisplay {
  public:
    // Null, with the reason, when no display is set and Xvfb cannot start.
    static std::unique_ptr<VirtualDisplay> start(int width, int height, std::string* error);
    // Stops the server it started and puts DISPLAY back.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }
    bool started() const { return pid_ > 0; }

  private:
    VirtualDisplay() = default;

    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace tvk
