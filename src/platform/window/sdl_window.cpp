/*
 * Owns the SDL window and its GL context, and turns SDL's event queue into one WindowEvents per
 * poll. In pollEvents() an event goes to the pointer first, then to the gamepads, and only what
 * both refuse reaches the window's own switch. swap() counts the events queued before the frame
 * shows, and the next poll uses that count to mark presses made too early. The drawable size and
 * the mouse scale are refreshed together, so pointer positions and the reported size agree.
 */
#include "platform/window/sdl_window.h"

#include "platform/render/gl_api.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cmath>

namespace tvk {

// On failure the half-built window is destroyed with `w`; the destructor checks which parts exist,
// so each early return only has to fill in `error`.
std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string* error) {
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    w->videoStarted_ = true;
    // With no display SDL falls back to drivers that show nothing, and the game would run
    // unseen for ever. Such a driver is used only when someone asked for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The hint also reflects the SDL_VIDEODRIVER environment variable, so asking by either route
    // allows an invisible driver.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strncmp(driver, "dummy", 5) == 0);
    if (invisible && !(asked && *asked)) {
        if (error)
            *error = std::string("no display found; only SDL's invisible '") + driver +
                     "' video driver started";
        return nullptr;
    }
    // Gamepads are welcome but never required.
    w->gamepads_.start();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int width = std::max(options.width, 1), height = std::max(options.height, 1);
    // Some drivers refuse multisampling; a plain context is better than none.
    for (int samples : {std::max(options.samples, 0), 0}) {
        // GL attributes take effect when a window is created, so each try sets them first and
        // makes a new window. Asked for 4 samples, the loop tries 4 and then 0; asked for 0, the
        // first failure already returns.
        requestGlContext(samples);
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) {
            w->samples_ = samples;
            break;
        }
        // Copied before the window is destroyed, as later SDL calls may replace the error text.
        std::string reason = SDL_GetError();
        if (w->window_) SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        if (samples == 0) {
            if (error) *error = "no OpenGL context of the kind the shaders need: " + reason;
            return nullptr;
        }
    }
    if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0) {
        if (error) *error = std::string("cannot use the GL context: ") + SDL_GetError();
        return nullptr;
    }
    // The swap interval belongs to the current context, so this follows SDL_GL_MakeCurrent.
    // `vsync_` records whether the driver accepted it, not just that it was asked for.
    w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    w->pace_ = options.pace;
    w->fullscreen_ = options.fullscreen;
    if (options.fullscreen && !fullscreenIsHandledFor(w->window_)) {
        // Nobody took the request: the window is still at its own size and covers the
        // screen itself, and F11 gives it back that size.
        SDL_SetWindowFullscreen(w->window_, 0);
        SDL_GetWindowPosition(w->window_, &w->windowed_.x, &w->windowed_.y);
        w->windowed_.w = width;
        w->windowed_.h = height;
        w->coversScreen_ = w->coverScreen(true);
        w->fullscreen_ = w->coversScreen_;
    }
    w->refreshSize();
    return w;
}

SdlWindow::~SdlWindow() {
    // The context goes before its window, and the video subsystem last, since both depend on it.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// A window 1280 units wide with a 2560 pixel drawable gives scaleX_ 2, so a mouse at 100 is
// reported at 200. The minimum of 1 keeps the divisions valid when a size comes back as zero.
void SdlWindow::refreshSize() {
    int pw = 1, ph = 1, ww = 1, wh = 1;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    pixelWidth_ = std::max(pw, 1);
    pixelHeight_ = std::max(ph, 1);
    // Mouse positions come in window units; the pointer reports pixels.
    scaleX_ = float(pixelWidth_) / float(std::max(ww, 1));
    scaleY_ = float(pixelHeight_) / float(std::max(wh, 1));
}

// The place to return to and the method are both settled on entering; leaving reuses
// `coversScreen_`, so the window goes back the way it came. `fullscreen_` changes only when the
// switch succeeded.
void SdlWindow::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        coversScreen_ = !fullscreenIsHandledFor(window_);
    }
    if (coversScreen_) {
        if (coverScreen(on)) fullscreen_ = on;
    } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    }
    refreshSize();
}

bool SdlWindow::coverScreen(bool on) {
    if (on) {
        SDL_Rect screen{};
        // A failed display lookup is negative and becomes display 0. The bounds are read before
        // anything is changed, so a false return leaves the window as it was.
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0)
            return false;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    return true;
}

WindowEvents SdlWindow::pollEvents() {
    WindowEvents out;
    // Kept from before the loop, because F11 or a size event inside it already refreshes the size;
    // the comparison at the end still sees the change.
    const int oldWidth = pixelWidth_, oldHeight = pixelHeight_;
    const Uint32 id = SDL_GetWindowID(window_);
    SDL_Event e;
    int polled = 0;
    while (SDL_PollEvent(&e)) {
        // With 3 events queued before the swap, the first three polled are marked and the fourth
        // is not. Every event counts, whatever its type, because the number was taken over the
        // whole queue.
        pointer_.setBeforeShown(polled++ < queuedBeforeShown_);
        // Noted before the pointer takes the event and skips the rest; this includes mouse buttons
        // the pointer refuses.
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) out.pointerPressed = true;
        if (pointer_.handle(e, scaleX_, scaleY_, pixelWidth_, pixelHeight_)) continue;
        if (gamepads_.handle(e, out.nav)) continue;
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != id) break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out.focusLost = true;
                    pointer_.releaseAll();
                    gamepads_.releaseAll();
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refreshSize();
                if (e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    out.hidden = true;
                }
                break;
            case SDL_TEXTINPUT:
                if (textWanted_) out.typed += e.text.text;
                break;
            case SDL_KEYDOWN:
                // Held down, Backspace goes on erasing.
                if (e.key.keysym.sym == SDLK_BACKSPACE && textWanted_) out.typed += '\b';
                // From here on a held key acts once per press, so holding F11 does not flip full
                // screen back and forth.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE) out.escape = true;
                if (e.key.keysym.sym == SDLK_F11) setFullscreen(!fullscreen_);
                if (e.key.keysym.sym == SDLK_F12) out.screenshot = true;
                switch (e.key.keysym.sym) {
                    case SDLK_UP:
                        out.nav.addMove(FocusMove::Up);
                        break;
                    case SDLK_DOWN:
                        out.nav.addMove(FocusMove::Down);
                        break;
                    case SDLK_LEFT:
                        out.nav.addMove(FocusMove::Left);
                        break;
                    case SDLK_RIGHT:
                        out.nav.addMove(FocusMove::Right);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        out.nav.activate = true;
                        out.nav.used = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEWHEEL: {
                // Down or to the right goes on; a flipped wheel reports its notches reversed.
                int notches = e.wheel.x - e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                // Each event adds one step at most: y = -3 gives 3 notches and +1. Several events
                // in one poll add up.
                out.step += notches > 0 ? 1 : notches < 0 ? -1 : 0;
                break;
            }
            default:
                break;
        }
    }
    // Presses made outside this loop, such as through setPadHeld(), must not inherit the mark of
    // the last event.
    pointer_.setBeforeShown(false);
    queuedBeforeShown_ = 0;
    refreshSize();
    out.width = pixelWidth_;
    out.height = pixelHeight_;
    out.resized = pixelWidth_ != oldWidth || pixelHeight_ != oldHeight;
    return out;
}

void SdlWindow::swap(int targetFrameRate) {
    // The queue is first that far in order: whatever it holds now came before the frame.
    SDL_PumpEvents();
    // With no buffer and SDL_PEEKEVENT this only counts, leaving the events for the next poll. An
    // error is -1 and becomes 0 below.
    int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    queuedBeforeShown_ = std::max(queued, 0);
    SDL_GL_SwapWindow(window_);
    // Runs after the swap, so time spent waiting for the display counts towards the period. At 60
    // frames a second, 10 ms since the last frame means sleeping about 6.7 ms; 15.5 ms passes
    // without a sleep.
    if (pace_) pacer_.wait(targetFrameRate);
}

void SdlWindow::waitForEvents(double maxSeconds) {
    int ms = int(std::lround(std::clamp(maxSeconds, 0.0, 3600.0) * 1000.0));
    // Passing no event leaves the arrival in the queue. The wait is at least 1 ms, so 0.0004
    // seconds, which rounds to 0, still sleeps briefly.
    SDL_WaitEventTimeout(nullptr, std::max(ms, 1));
}

void SdlWindow::setTextWanted(bool wanted) {
    if (wanted == textWanted_) return;
    textWanted_ = wanted;
    // Space changes its role together with text input, so one key press does not both type a space
    // and press the pointer.
    pointer_.setSpaceIsFinger(!wanted);
    if (wanted) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool SdlWindow::visible() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

bool SdlWindow::focused() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Needs the GL context current on the calling thread; a string GL does not give is shown as "?".
std::string SdlWindow::describeContext() const {
    auto text = [](GLenum what) {
        const GLubyte* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    std::string d = text(GL_RENDERER) + ", OpenGL " + text(GL_VERSION);
    d += vsync_ ? ", vsync" : ", no vsync";
    if (samples_ > 0) d += ", " + std::to_string(samples_) + "x multisampling";
    return d;
}

}  // namespace tvk
