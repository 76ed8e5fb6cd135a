#pragma once

namespace tvk {

// What the player can see of the window, for how fast the windowed loop runs.
struct WindowPresence {
    bool visible = true;  // neither hidden nor minimised
    bool focused = true;  // has the keyboard focus
    bool paused = false;  // game time stands still (the pause screen, the tutorial)
};

// A paused game in the background only needs to notice it is wanted again.
constexpr int kBackgroundFrameRate = 4;

// The most frames per second the loop may draw; 0: draw nothing and wait for an event.
constexpr int frameRateFor(const WindowPresence& p, int targetFrameRate) {
    if (!p.visible) return 0;
    if (p.paused && !p.focused) {
        return targetFrameRate > 0 && targetFrameRate < kBackgroundFrameRate ? targetFrameRate
                                                                             : kBackgroundFrameRate;
    }
    return targetFrameRate;
}

}  // namespace tvk
