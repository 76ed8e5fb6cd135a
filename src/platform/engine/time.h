#pragma once

#include <cstdint>

namespace tvk {

// Game time. Every frame step, physics step and timed wait runs at `timeScale`.
struct GameTime {
    float frameDelta = 0;      // game seconds of the current frame
    float unscaledDelta = 0;   // real seconds of the current frame, after the clamp
    float fixedDelta = 0.02f;  // game seconds of one physics step
    float timeScale = 1;
    float maxRealDelta = 0.25f;  // a stalled frame counts as at most this much real time
    int targetFrameRate = 60;
    double time = 0;      // game seconds since launch
    double realTime = 0;  // real seconds since launch
    uint64_t frameCount = 0;
    // Frames whose drawing is done: the current one counts once it has been drawn.
    uint64_t framesDrawn = 0;
    uint64_t physicsSteps = 0;
    // How far the frame has run into the next physics step, 0 to 1: drawing shows moving
    // bodies this far from their previous physics state to their last.
    float stepFraction = 0;
    bool inPhysicsStep = false;

    // The frame's step, or the physics step inside a physics callback.
    float deltaTime() const { return inPhysicsStep ? fixedDelta : frameDelta; }
};

}  // namespace tvk
