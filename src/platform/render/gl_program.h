#pragma once

#include "platform/render/gl_api.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tvk {

// A linked GL program; owns the name.
class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's message when either fails. The vertex
    // shader's parts are joined in order.
    bool build(std::initializer_list<const char*> vertexSources, const char* fragmentSource,
               std::string* error);
    GLuint id() const { return id_; }
    // Lets go of the name without deleting it: for a lost context, which took it along.
    void forget() {
        id_ = 0;
        uniforms_.clear();
    }
    // The location of an active uniform, or -1; looked up in what the program listed once
    // it was linked, with no call into GL.
    GLint uniform(std::string_view name) const;

  private:
    struct Uniform {
        std::string name;
        GLint location;
    };
    GLuint id_ = 0;
    std::vector<Uniform> uniforms_;
};

// The shaders of the device, in the GLSL that GLSL 3.30 core and GLSL ES 3.00 share;
// `shaderPrologue()` puts the version line in front.
namespace shaders {
// Goes before kMeshVertex and kPlainMeshVertex.
extern const char* const kMeshInputs;
extern const char* const kMeshVertex;
extern const char* const kPlainMeshVertex;
extern const char* const kPlainMeshFragment;
extern const char* const kParticleVertex;
extern const char* const kLineVertex;
// Follows kMeshVertex, kParticleVertex and kLineVertex.
extern const char* const kPictureFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
}  // namespace shaders

}  // namespace tvk
