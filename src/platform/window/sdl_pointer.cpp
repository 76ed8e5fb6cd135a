/*
 * Merges the left mouse button, one finger, Space and a gamepad's button into a single pointer
 * with one position in pixels. Each source has its own held flag, and a press is recorded when the
 * pointer goes from nothing held to something held. The press waits until samplePointer() takes
 * it, so one that goes down and up between two samples is still reported.
 */
#include "platform/window/sdl_pointer.h"

namespace tvk {

// Callers read held() before they change a flag and pass it in. With the mouse already down,
// pressing Space gives wasHeld true, so no second press is counted.
void SdlPointer::changed(bool wasHeld) {
    if (!wasHeld && held()) {
        pressed_ = true;
        pressedBeforeShown_ = beforeShown_;
    }
}

bool SdlPointer::handle(const SDL_Event& e, float scaleX, float scaleY, int pixelWidth,
                        int pixelHeight) {
    const bool wasHeld = held();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch also arrives as a made-up mouse click; the finger events count instead.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                return false;
            }
            mouse_ = e.type == SDL_MOUSEBUTTONDOWN;
            // While a finger is down it owns the position; the mouse button still counts as held.
            if (!finger_) {
                x_ = float(e.button.x) * scaleX;
                y_ = float(e.button.y) * scaleY;
            }
            changed(wasHeld);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            if (!finger_) {
                x_ = float(e.motion.x) * scaleX;
                y_ = float(e.motion.y) * scaleY;
            }
            return true;
        case SDL_FINGERDOWN:
            // Only the first finger is the pointer; others wait until it lifts.
            if (finger_) return false;
            finger_ = true;
            touch_ = e.tfinger.touchId;
            fingerId_ = e.tfinger.fingerId;
            x_ = e.tfinger.x * float(pixelWidth);
            y_ = e.tfinger.y * float(pixelHeight);
            changed(wasHeld);
            return true;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!finger_ || e.tfinger.touchId != touch_ || e.tfinger.fingerId != fingerId_) {
                return false;
            }
            x_ = e.tfinger.x * float(pixelWidth);
            y_ = e.tfinger.y * float(pixelHeight);
            // Lifting cannot begin a press, so changed() is not called; the position stays where
            // the finger left.
            if (e.type == SDL_FINGERUP) finger_ = false;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.keysym.sym != SDLK_SPACE || !spaceIsFinger_) return false;
            // Key repeats are taken but change nothing.
            if (e.key.repeat) return true;
            space_ = e.type == SDL_KEYDOWN;
            changed(wasHeld);
            return true;
        default:
            return false;
    }
}

void SdlPointer::setPadHeld(bool held) {
    const bool wasHeld = this->held();
    pad_ = held;
    changed(wasHeld);
}

void SdlPointer::setSpaceIsFinger(bool finger) {
    if (finger == spaceIsFinger_) return;
    spaceIsFinger_ = finger;
    const bool wasHeld = held();
    // Once Space types, its key-up is no longer handled here, so a held Space must be let go now
    // or it would stay down.
    space_ = false;
    changed(wasHeld);
}

void SdlPointer::releaseAll() {
    // A press not yet sampled survives this: the next sample can report pressed with held false.
    mouse_ = finger_ = space_ = pad_ = false;
}

PointerReport SdlPointer::samplePointer() {
    PointerReport r{held(), pressed_, x_, y_, pressed_ && pressedBeforeShown_};
    pressed_ = false;
    return r;
}

}  // namespace tvk
