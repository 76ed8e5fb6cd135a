#pragma once

// The GL entry points: through epoxy on the desktop (OpenGL 3.3 core), straight from the
// browser's WebGL 2 (OpenGL ES 3.0) in the browser build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace tvk {

// The first lines of every shader: the GLSL version of the context, and for ES the
// default precisions.
const char* shaderPrologue();

// False, with the reason, when the current context cannot run the device's shaders.
bool glContextUsable(std::string* why);

// Asks SDL for the kind of context the shaders are written for; called before a window
// is made.
void requestGlContext(int samples);

// The part of that request that differs by build: the GL version and profile.
void requestGlVersion();

}  // namespace tvk
