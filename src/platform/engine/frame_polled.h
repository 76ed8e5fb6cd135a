#pragma once

namespace tvk {

// A backend that finishes its work between frames. The engine polls it once per frame, after
// sampling input and before the physics steps; its answers reach the game from there, on the
// main thread, never inside the call that asked. Every outside service is one: providing it
// to the engine's services is what has it polled; one with nothing to finish keeps this empty
// poll.
class FramePolled {
  public:
    virtual ~FramePolled() = default;
    virtual void poll() {}
};

}  // namespace tvk
