#pragma once

#include <SDL.h>

namespace tvk {

// Whether something on the desktop puts a window in full screen when asked: a window
// manager, the compositor, the browser. An X server alone has nobody to answer the request,
// and the window then covers the screen by itself.
bool fullscreenIsHandledFor(SDL_Window* window);

}  // namespace tvk
