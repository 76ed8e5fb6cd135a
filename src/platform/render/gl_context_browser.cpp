#include <SDL.h>

#include "platform/render/gl_api.h"

namespace tvk {

// GLSL ES 3.00 is GLSL 3.30 for what the device's shaders use, once precisions are given.
const char* shaderPrologue() {
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

// Every WebGL 2 context runs the shaders; without one the window could not be made.
bool glContextUsable(std::string*) {
    return true;
}

void requestGlVersion() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
}

}  // namespace tvk
