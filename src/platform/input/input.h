#pragma once

namespace tvk {

// The primary pointer as sampled once per frame.
struct Pointer {
    bool held = false;   // down in this frame
    bool down = false;   // went down in this frame, or earlier with no physics step since
    bool up = false;     // went up in this frame
    float x = 0, y = 0;  // pixels, origin at the top left
};

// What a backend reports: the pointer now, and whether a press began since the last sample
// (so a press and release inside one frame still counts as a press going down).
struct PointerReport {
    bool held = false;
    bool pressedSinceLastSample = false;
    float x = 0, y = 0;
};

class InputDevice {
  public:
    virtual ~InputDevice() = default;
    virtual PointerReport samplePointer() = 0;
};

// Headless and tests: a pointer driven by code.
class ScriptedPointer final : public InputDevice {
  public:
    void press(float x, float y) {
        held_ = true;
        pressed_ = true;
        x_ = x;
        y_ = y;
    }
    void press() { press(x_, y_); }
    void release() { held_ = false; }
    void moveTo(float x, float y) {
        x_ = x;
        y_ = y;
    }
    bool held() const { return held_; }

    PointerReport samplePointer() override {
        PointerReport r{held_, pressed_, x_, y_};
        pressed_ = false;
        return r;
    }

  private:
    bool held_ = false;
    bool pressed_ = false;
    float x_ = 0, y_ = 0;
};

class Input {
  public:
    void sample(InputDevice* device) {
        bool wasHeld = pointer_.held;
        PointerReport r = device ? device->samplePointer() : PointerReport{};
        pointer_.held = r.held;
        // A press is kept until a physics step has seen it: a frame may run no step at all.
        pointer_.down = r.pressedSinceLastSample || (r.held && !wasHeld) || unseenDown_;
        unseenDown_ = pointer_.down;
        pointer_.up = wasHeld && !r.held;
        pointer_.x = r.x;
        pointer_.y = r.y;
    }
    const Pointer& pointer() const { return pointer_; }

    // The engine calls this after each physics step: the press it saw is no longer new.
    void physicsStepSeen() { unseenDown_ = false; }

    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

    // The size in pixels of the screen the pointer moves on. The window sets it; headless
    // runs keep a phone's portrait screen.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height) {
        screenWidth_ = width > 0 ? width : 1;
        screenHeight_ = height > 0 ? height : 1;
    }

  private:
    Pointer pointer_;
    bool unseenDown_ = false;  // a press no physics step has seen yet
    bool multiTouch_ = true;
    int screenWidth_ = 720;
    int screenHeight_ = 1280;
};

}  // namespace tvk
