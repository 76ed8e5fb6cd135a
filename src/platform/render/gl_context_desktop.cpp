/*
 * Asks for a 3.3 core context on the desktop and checks the one received against the version the
 * shader prologue declares.
 */
#include <SDL.h>

#include "platform/render/gl_api.h"

namespace tvk {

const char* shaderPrologue() {
    return "#version 330 core\n";
}

bool glContextUsable(std::string* why) {
    // Epoxy gives ten times the major version plus the minor: 3.3 is 33, 4.6 is 46.
    if (epoxy_gl_version() >= 33) return true;
    if (why)
        *why = "OpenGL 3.3 is needed, the context offers " +
               std::to_string(epoxy_gl_version() / 10) + "." +
               std::to_string(epoxy_gl_version() % 10);
    return false;
}

void requestGlVersion() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
}

}  // namespace tvk
