#pragma once

#include "platform/input/input.h"

namespace tvk {

class Engine;

// Gives each press to the screens before the game sees it: a press on a button clicks the
// button, a press on a full-screen layer goes nowhere, and only the rest reach the game's
// pointer. The window sets the size of its drawing every frame; headless runs keep the
// default, a phone held upright.
class UiPressRouter final : public PressRouter {
  public:
    explicit UiPressRouter(Engine& engine) : engine_(engine) {}

    // The size of the drawn screen, in the pointer's pixels.
    void setScreenSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    int width() const { return width_; }
    int height() const { return height_; }

    bool routePress(float x, float y, uint64_t framesDrawn) override;

  private:
    Engine& engine_;
    int width_ = 720;
    int height_ = 1280;
};

}  // namespace tvk
