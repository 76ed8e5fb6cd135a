#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/input/navigation.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/sdl_gamepads.h"
#include "platform/window/sdl_pointer.h"

namespace tvk {

struct WindowOptions {
    std::string title;  // the application's, in the title bar
    int width = 1280;   // window units; pixels unless the desktop scales
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Multisampling of the window's own framebuffer; dropped when the driver refuses it.
    // The GL renderer multisamples by itself, where the device can afford it.
    int samples = 0;
    bool pace = true;  // swap() waits out the frame period; off where the browser paces frames
};

// What happened since the last poll. The window handles F11 itself.
struct WindowEvents {
    bool quit = false;            // the window was closed
    bool escape = false;          // Escape went down
    bool focusLost = false;       // the window lost the keyboard focus
    bool hidden = false;          // the window (or the browser page) was hidden or minimized
    bool screenshot = false;      // F12 went down
    int step = 0;                 // a wheel notch: -1 back, +1 on
    bool resized = false;         // the drawable size changed; see width and height
    int width = 0, height = 0;    // drawable size in pixels
    bool pointerPressed = false;  // a mouse button or a finger went down
    NavigationInput nav;          // arrows and Enter, and the gamepads' D-pad, stick, Start, Back
    std::string typed;            // text typed while text is wanted (UTF-8; Backspace as '\b')
};

// A resizable, high-DPI aware window with an OpenGL 3.3 core context (OpenGL ES 3.0 in the
// browser), current on the thread that opened it. Destroy the GL renderer before the window.
class SdlWindow {
  public:
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    WindowEvents pollEvents();
    // Shows the frame, then waits so frames come no faster than the target rate. What the
    // player did while the frame was being made is told apart from what came once it showed.
    void swap(int targetFrameRate = 60);

    // Sleeps until an event comes (it stays queued for the next poll), or `maxSeconds`.
    void waitForEvents(double maxSeconds);
    // Neither hidden nor minimised.
    bool visible() const;
    bool focused() const;
    // Whether swap() paces the frames; not where the browser calls each frame.
    bool paces() const { return pace_; }

    SdlPointer& pointer() { return pointer_; }
    // Whether typed text is wanted: the keyboard then types (and, on a phone, shows itself).
    void setTextWanted(bool wanted);
    SdlGamepads& gamepads() { return gamepads_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    bool fullscreen() const { return fullscreen_; }
    // Full screen at the screen's size, or back to the window's size and place from before.
    void setFullscreen(bool on);
    bool vsync() const { return vsync_; }
    int samples() const { return samples_; }
    // The GL renderer, version and profile, for the log.
    std::string describeContext() const;

  private:
    SdlWindow() = default;
    void refreshSize();
    // Full screen where nobody on the desktop does it for us: the window covers the screen.
    // False when the screen's bounds are unknown.
    bool coverScreen(bool on);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
    SdlPointer pointer_;
    SdlGamepads gamepads_;
    FramePacer pacer_;
    int pixelWidth_ = 1, pixelHeight_ = 1;
    float scaleX_ = 1, scaleY_ = 1;
    bool fullscreen_ = false;
    bool coversScreen_ = false;  // full screen by coverScreen, not the desktop's
    SDL_Rect windowed_{};        // size and place to go back to from full screen
    bool vsync_ = false;
    bool pace_ = true;
    bool textWanted_ = false;
    int samples_ = 0;
    // Events already queued when the last frame went to the screen: the next poll's first ones.
    int queuedBeforeShown_ = 0;
};

}  // namespace tvk
