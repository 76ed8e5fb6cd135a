/*
 * Sets SDL's attributes for the next GL window, with multisampling off when samples is zero or
 * negative.
 */
#include <SDL.h>

#include "platform/render/gl_api.h"

namespace tvk {

void requestGlContext(int samples) {
    // Comes first, since a reset after requestGlVersion would wipe its version and profile.
    SDL_GL_ResetAttributes();
    requestGlVersion();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace tvk
