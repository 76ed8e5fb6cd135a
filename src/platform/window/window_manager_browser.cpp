#include "platform/window/window_manager.h"

namespace tvk {

// The page's full screen is the browser's.
bool fullscreenIsHandledFor(SDL_Window*) {
    return true;
}

}  // namespace tvk
