#pragma once

#include "platform/render/gl_api.h"

#include <vector>

#include "platform/render/renderers.h"

namespace tvk {

// One vertex of a built-in shape: position, normal, texture coordinate.
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

// The built-in shapes at unit size: a cube from -0.5 to 0.5, a sphere of diameter 1, and a
// quad in the x-y plane facing -z. Triangles wind clockwise seen from outside once the
// view has mirrored the left-handed world into GL's eye space.
std::vector<MeshVertex> shapeVertices(MeshShape shape);

// A shape on the GPU. Its vertex array also holds the per-instance attributes, pointed at
// the frame's instance buffer before each draw.
class GlMesh {
  public:
    GlMesh() = default;
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    void build(MeshShape shape);
    GLuint vao() const { return vao_; }
    GLsizei vertexCount() const { return count_; }
    // Lets go of the names without deleting them: for a lost context, which took them along.
    void forget() { vao_ = vbo_ = 0; }

  private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLsizei count_ = 0;
};

}  // namespace tvk
