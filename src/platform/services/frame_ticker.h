#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace tvk {

// Runs a service's own work on the frame loop, with the real seconds of each frame, from
// an object of its own that survives scene loads.
class FrameTicker : public Behaviour<FrameTicker> {
  public:
    // Called every frame with the frame's real (unscaled) seconds.
    std::function<void(float)> tick;

    void onFrame() override;
};

// Keeps one ticker object alive in an engine: made on first use and made again if it was
// destroyed (the engine shut down its scene).
class TickerHandle {
  public:
    TickerHandle(Engine& engine, std::string name, std::function<void(float)> tick)
        : engine_(engine), name_(std::move(name)), tick_(std::move(tick)) {}
    ~TickerHandle();
    TickerHandle(const TickerHandle&) = delete;
    TickerHandle& operator=(const TickerHandle&) = delete;

    void ensure();
    Engine& engine() const { return engine_; }

  private:
    Engine& engine_;
    std::string name_;
    std::function<void(float)> tick_;
    Ref<GameObject> object_;
};

}  // namespace tvk
