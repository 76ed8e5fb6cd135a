#include "platform/render/gl_program.h"

#include <algorithm>
#include <vector>

namespace tvk {

namespace {

bool compile(GLenum type, std::initializer_list<const char*> sources, GLuint* out,
             std::string* error) {
    GLuint s = glCreateShader(type);
    std::vector<const char*> parts{shaderPrologue()};
    parts.insert(parts.end(), sources.begin(), sources.end());
    glShaderSource(s, GLsizei(parts.size()), parts.data(), nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(std::max(length, 1)));
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        if (error) *error = std::string("shader does not compile: ") + log.data();
        glDeleteShader(s);
        return false;
    }
    *out = s;
    return true;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(std::initializer_list<const char*> vertexSources, const char* fragmentSource,
                      std::string* error) {
    GLuint vs = 0, fs = 0;
    if (!compile(GL_VERTEX_SHADER, vertexSources, &vs, error)) return false;
    if (!compile(GL_FRAGMENT_SHADER, {fragmentSource}, &fs, error)) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(std::max(length, 1)));
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        if (error) *error = std::string("shaders do not link: ") + log.data();
        glDeleteProgram(p);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = p;
    uniforms_.clear();
    GLint count = 0, longest = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(p, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<char> name(size_t(std::max(longest, 1)));
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, GLuint(i), GLsizei(name.size()), &length, &size, &type, name.data());
        std::string n(name.data(), size_t(std::max(length, 0)));
        // An array is listed by its first element.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        uniforms_.push_back({n, glGetUniformLocation(p, n.c_str())});
    }
    return true;
}

GLint GlProgram::uniform(std::string_view name) const {
    for (const Uniform& u : uniforms_) {
        if (u.name == name) return u.location;
    }
    return -1;
}

namespace shaders {

// Pictures (sprites, billboards, bands) fog per pixel: small on screen, they cost little,
// and the software renderer leaves memory behind for the per-vertex variant of them.
#define TVK_FOG_GLSL                                                      \
    "uniform int uFogOn;\n"                                               \
    "uniform vec3 uFogColor;\n"                                           \
    "uniform float uFogStart;\n"                                          \
    "uniform float uFogInvRange;\n"                                       \
    "vec3 fogged(vec3 c, float dist) {\n"                                 \
    "    if (uFogOn == 0) return c;\n"                                    \
    "    float f = clamp((dist - uFogStart) * uFogInvRange, 0.0, 1.0);\n" \
    "    return mix(c, uFogColor, f);\n"                                  \
    "}\n"

// Shapes without a picture fog per vertex: an amount by the distance from the eye.
#define TVK_FOG_VERTEX_GLSL                                               \
    "uniform int uFogOn;\n"                                               \
    "uniform float uFogStart;\n"                                          \
    "uniform float uFogInvRange;\n"                                       \
    "float fogAmount(float dist) {\n"                                     \
    "    return uFogOn == 0 ? 0.0 : (dist - uFogStart) * uFogInvRange;\n" \
    "}\n"

// What both shape programs' vertex shaders start with: the instance's inputs, the frame's
// camera and light, and the fog amount.
// Instances carry position, scale and a rotation quaternion: cheaper to fill than a
// matrix, and the normal follows from the inverse scale without a matrix inverse.
// Lighting is worked out per vertex: a box's faces are flat, so it is exact there, and a
// sphere small on screen does not show the difference.
const char* const kMeshInputs = TVK_FOG_VERTEX_GLSL R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 iPosition;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iRotation;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iExtra;  // uv offset, lit, unused
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec3 uAmbient;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
vec3 worldCorner() {
    return iPosition + rotate(iRotation, aPos * iScale);
}
vec4 litColor() {
    vec4 c = iColor;
    if (iExtra.z > 0.5) {
        vec3 inverseScale = iScale / max(iScale * iScale, vec3(1e-12));
        vec3 normal = rotate(iRotation, aNormal * inverseScale);
        float n = length(normal) > 0.0 ? max(dot(normalize(normal), uToLight), 0.0) : 0.0;
        // A face turned to the light shows its own colour; one turned away, the ambient part.
        c.rgb *= uAmbient + (vec3(1.0) - uAmbient) * n;
    }
    return c;
}
)";

// Shapes with a picture: sprites and textured quads, fogged per pixel as above.
const char* const kMeshVertex = R"(out vec2 vUv;
out vec4 vColor;
out float vFog;
out float vDist;
void main() {
    vec3 world = worldCorner();
    vUv = aUv + iExtra.xy;
    vColor = litColor();
    vDist = length(world - uEye);
    vFog = fogAmount(vDist);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Every program with a picture: its texel in the colour passed down, fogged per pixel.
const char* const kPictureFragment = TVK_FOG_GLSL R"(
in vec2 vUv;
in vec4 vColor;
in float vDist;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    outColor = vec4(fogged(c.rgb, vDist), c.a);
}
)";

// Shapes in their colour alone, most of the world: lit and fogged at the corners, so that
// a pixel costs only the colour passed down to it (on a software renderer every varying a
// pixel reads, and every operation on it, is paid for each pixel). Clamped at the corners,
// the fog of a face that begins nearer than the fog's start comes in a little sooner than
// clamped per pixel: by the start's distance past that corner over the fog's range.
const char* const kPlainMeshVertex = R"(uniform vec3 uFogColor;
out vec4 vColor;
void main() {
    vec3 world = worldCorner();
    vec4 c = litColor();
    vColor = vec4(mix(c.rgb, uFogColor, clamp(fogAmount(length(world - uEye)), 0.0, 1.0)), c.a);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kPlainMeshFragment = R"(in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
}
)";

// Billboards: the four corners come from the vertex index, so no vertex buffer is needed.
const char* const kParticleVertex = R"(layout(location = 0) in vec3 iCenter;
layout(location = 1) in float iSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
out float vDist;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 0.5 : -0.5, (gl_VertexID & 2) != 0 ? 0.5 : -0.5);
    vec3 world = iCenter + (uRight * corner.x + uUp * corner.y) * iSize;
    vUv = corner + vec2(0.5);
    vColor = iColor;
    vDist = length(world - uEye);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A segment widened across the line of sight, so it reads as a band from the camera.
const char* const kLineVertex = R"(layout(location = 0) in vec3 iA;
layout(location = 1) in vec3 iB;
layout(location = 2) in float iWidth;
layout(location = 3) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
out float vDist;
void main() {
    float along = (gl_VertexID & 2) != 0 ? 1.0 : 0.0;
    float side = (gl_VertexID & 1) != 0 ? 0.5 : -0.5;
    vec3 p = mix(iA, iB, along);
    vec3 across = cross(iB - iA, uEye - p);
    across = dot(across, across) > 1e-12 ? normalize(across) : uUp;
    vec3 world = p + across * side * iWidth;
    vUv = vec2(along, side + 0.5);
    vColor = iColor;
    vDist = length(world - uEye);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kUiVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";

#undef TVK_FOG_GLSL
#undef TVK_FOG_VERTEX_GLSL

}  // namespace shaders
}  // namespace tvk
