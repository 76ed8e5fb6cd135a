#include "platform/services/gamepad_rumble.h"

#include <SDL.h>

#include <algorithm>

namespace tvk {

void GamepadRumble::pulse(const HapticPulse& p) {
    if (p.milliseconds == 0 || p.strength <= 0.f) return;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    // The low-frequency motor carries the strength; the high one adds a lighter edge to it.
    float s = std::clamp(p.strength, 0.f, 1.f);
    auto low = static_cast<Uint16>(s * 0xffff);
    auto high = static_cast<Uint16>(s * 0.6f * 0xffff);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_GameController* pad =
            SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        // A pad without motors says so; it is skipped.
        if (pad) SDL_GameControllerRumble(pad, low, high, p.milliseconds);
    }
}

}  // namespace tvk
