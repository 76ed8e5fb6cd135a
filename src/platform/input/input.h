#pragma once

#include <cstdint>

namespace tvk {

// The primary pointer as sampled once per frame.
struct Pointer {
    bool held = false;     // down in this frame
    bool down = false;     // went down in this frame, or earlier with no physics step since
    bool up = false;       // went up in this frame
    bool pressed = false;  // went down in this frame itself (`down` also keeps older ones)
    float x = 0, y = 0;    // pixels, origin at the top left
};

// What a backend reports: the pointer now, and whether a press began since the last sample
// (so a press and release inside one frame still counts as a press going down).
struct PointerReport {
    bool held = false;
    bool pressedSinceLastSample = false;
    float x = 0, y = 0;
    // That press went down while the last frame drawn was still being made, before it was on
    // the screen: what first appeared in that frame was not there yet for the finger.
    bool pressedBeforeLastFrameShown = false;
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
        early_ = false;
        x_ = x;
        y_ = y;
    }
    // A press that went down while the last frame was being made, before it was shown.
    void pressBeforeShown(float x, float y) {
        press(x, y);
        early_ = true;
    }
    void press() { press(x_, y_); }
    void release() { held_ = false; }
    void moveTo(float x, float y) {
        x_ = x;
        y_ = y;
    }
    bool held() const { return held_; }

    PointerReport samplePointer() override {
        PointerReport r{held_, pressed_, x_, y_, pressed_ && early_};
        pressed_ = false;
        return r;
    }

  private:
    bool held_ = false;
    bool pressed_ = false;
    bool early_ = false;
    float x_ = 0, y_ = 0;
};

// Whatever is drawn over the world may take a press before the game sees it: a screen's
// button, a full-screen layer. The UI layer installs one on the engine's input; the engine
// itself knows nothing of screens.
class PressRouter {
  public:
    virtual ~PressRouter() = default;
    // A press went down at (x, y), pixels from the top left, once `framesDrawn` frames had
    // been drawn and shown: what first appears in a later drawing was not there for it. True
    // when something took it: the game's pointer then sees nothing of this touch, neither
    // down nor held, until it is lifted.
    virtual bool routePress(float x, float y, uint64_t framesDrawn) = 0;
};

class Input {
  public:
    // Called once per frame, before any physics step, so that a press taken by a button
    // never reaches the game.
    // `framesDrawn`: the frames drawn so far, the last of them on the screen unless the
    // device says a press came before it was.
    void sample(InputDevice* device, uint64_t framesDrawn) {
        bool wasHeld = pointer_.held;
        PointerReport r = device ? device->samplePointer() : PointerReport{};
        bool wentDown = r.pressedSinceLastSample || (r.held && !deviceHeld_);
        deviceHeld_ = r.held;
        if (wentDown && router_) {
            uint64_t seen = framesDrawn;
            if (r.pressedBeforeLastFrameShown && seen > 0) --seen;
            taken_ = router_->routePress(r.x, r.y, seen);
        } else if (wentDown) {
            taken_ = false;
        }
        bool ours = !taken_;
        if (!r.held) taken_ = false;  // the taken touch has been lifted
        pointer_.held = ours && r.held;
        // A press is kept until a physics step has seen it: a frame may run no step at all.
        pointer_.pressed = ours && wentDown;
        pointer_.down = pointer_.pressed || unseenDown_;
        unseenDown_ = pointer_.down;
        pointer_.up = wasHeld && !pointer_.held;
        pointer_.x = r.x;
        pointer_.y = r.y;
    }
    const Pointer& pointer() const { return pointer_; }

    // The engine calls this after each physics step: the press it saw is no longer new.
    void physicsStepSeen() { unseenDown_ = false; }

    // Null: every press goes to the game.
    void setPressRouter(PressRouter* router) { router_ = router; }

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
    PressRouter* router_ = nullptr;
    bool deviceHeld_ = false;  // as the device reports it, taken or not
    bool taken_ = false;       // the touch now down went to the router
    bool unseenDown_ = false;  // a press no physics step has seen yet
    bool multiTouch_ = true;
    int screenWidth_ = 720;
    int screenHeight_ = 1280;
};

}  // namespace tvk
