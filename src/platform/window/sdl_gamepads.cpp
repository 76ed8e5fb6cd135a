/*
 * Translates SDL controller events into focus moves, Start and Back, and a shared face button
 * state. Device events maintain the list of open pads, keyed by SDL's instance id, and input from
 * a pad not on that list is swallowed. Moves, Start and Back go straight into the caller's
 * NavigationInput, while face presses gather here until takeFacePresses collects them. SDL sends
 * these events only once start() has succeeded.
 */
#include "platform/window/sdl_gamepads.h"

#include <algorithm>

namespace tvk {
namespace {

// Past about half of the stick's travel a tilt counts as one step; back under a third it is
// let go, so a stick resting near the edge does not chatter.
constexpr int kPressAt = 16000;
constexpr int kReleaseAt = 10000;

// Between the two thresholds the previous step stands: 12000 stays 1 after a push to 16000 but
// stays 0 on the way up from rest. A swing straight to -16000 gives -1 without passing through 0.
int stickStep(int current, int value) {
    if (value >= kPressAt) return 1;
    if (value <= -kPressAt) return -1;
    if (std::abs(value) < kReleaseAt) return 0;
    return current;
}

bool isFace(Uint8 button) {
    return button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B ||
           button == SDL_CONTROLLER_BUTTON_X || button == SDL_CONTROLLER_BUTTON_Y;
}

}  // namespace

SdlGamepads::~SdlGamepads() {
    // The controllers are closed while SDL's controller subsystem is still running.
    for (Pad& p : pads_)
        SDL_GameControllerClose(p.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::start() {
    // SDL counts subsystem starts, so a repeated call must not add one: the destructor quits just
    // once.
    if (started_) return true;
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Controllers already plugged in arrive as added events on the first poll.
    return started_;
}

// The pointer leads into pads_, so it holds only until a pad is added or removed.
SdlGamepads::Pad* SdlGamepads::find(SDL_JoystickID id) {
    for (Pad& p : pads_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

SdlGamepads::FacePresses SdlGamepads::takeFacePresses() {
    // Reading clears the presses, so each is reported once, even if the button was already
    // released again.
    FacePresses p = pressed_;
    pressed_ = {};
    return p;
}

bool SdlGamepads::handle(const SDL_Event& e, NavigationInput& nav) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // In an added event which is a device index; the other controller events carry the
            // instance id, so that id is what gets stored.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) return true;
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (find(id)) {
                SDL_GameControllerClose(c);  // opened twice: SDL counts, so give one back
            } else {
                pads_.push_back(Pad{c, id});
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(pads_.begin(), pads_.end(),
                                   [&](const Pad& p) { return p.id == e.cdevice.which; });
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->controller);
                pads_.erase(it);
            }
            // Whatever that pad held goes with it.
            faceHeld_ = 0;
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!find(e.cbutton.which)) return true;
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            Uint8 b = e.cbutton.button;
            if (isFace(b)) {
                // Counts held buttons across the pads. The floor matters after releaseAll: the
                // late release of a button would take 0 to -1, and the next press would then only
                // reach 0 and read as not held.
                faceHeld_ = std::max(0, faceHeld_ + (down ? 1 : -1));
                if (down) {
                    pressed_.any = true;
                    // Keeps an A press seen earlier when another face button follows before the
                    // presses are taken.
                    pressed_.a = pressed_.a || b == SDL_CONTROLLER_BUTTON_A;
                    nav.used = true;
                }
                return true;
            }
            if (!down) return true;
            switch (b) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    nav.addMove(FocusMove::Up);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    nav.addMove(FocusMove::Down);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    nav.addMove(FocusMove::Left);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    nav.addMove(FocusMove::Right);
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    nav.start = true;
                    nav.used = true;
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                    nav.back = true;
                    nav.used = true;
                    break;
                default:
                    break;
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* p = find(e.caxis.which);
            if (!p) return true;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                int step = stickStep(p->stickX, e.caxis.value);
                // Only a change to a non-zero step moves the focus. Readings of 17000, 20000,
                // 12000 and 17000 give a single Right; the stick has to drop below 10000 before it
                // can give another.
                if (step != p->stickX && step != 0) {
                    nav.addMove(step > 0 ? FocusMove::Right : FocusMove::Left);
                }
                p->stickX = step;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // The stick's y grows downwards, as the screen's does.
                int step = stickStep(p->stickY, e.caxis.value);
                if (step != p->stickY && step != 0) {
                    nav.addMove(step > 0 ? FocusMove::Down : FocusMove::Up);
                }
                p->stickY = step;
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tvk
