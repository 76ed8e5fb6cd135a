/*
 * Makes the vertex lists of a box, a sphere and a quad, and loads one into a GL vertex array with
 * its buffer. Each shape passes its corners through triangle(), which settles the winding, so the
 * shape code need not order them. There is no index buffer: corners are repeated for each
 * triangle, and count_ is the number of vertices, not of triangles.
 */
#include "platform/render/gl_meshes.h"

#include <cmath>
#include <cstddef>

namespace tvk {

namespace {

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MeshVertex vertex(Vec3 p, Vec3 n, float u, float v) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// One triangle, ordered so that its winding agrees with its outward normal.
void triangle(std::vector<MeshVertex>& out, MeshVertex a, MeshVertex b, MeshVertex c, Vec3 n) {
    Vec3 ab{b.px - a.px, b.py - a.py, b.pz - a.pz};
    Vec3 ac{c.px - a.px, c.py - a.py, c.pz - a.pz};
    // Seen from the side the normal points to, the result runs clockwise in the left-handed world.
    // For the quad, the cross product of its first triangle points to +z and its normal to -z, so
    // b and c change places.
    if (dot(cross(ab, ac), n) < 0) std::swap(b, c);
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// A square face with the picture's u along `u` and v along `v`.
void face(std::vector<MeshVertex>& out, Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
    MeshVertex p00 = vertex(centre - u - v, n, 0, 0);
    MeshVertex p10 = vertex(centre + u - v, n, 1, 0);
    MeshVertex p11 = vertex(centre + u + v, n, 1, 1);
    MeshVertex p01 = vertex(centre - u + v, n, 0, 1);
    triangle(out, p00, p10, p11, n);
    triangle(out, p00, p11, p01, n);
}

std::vector<MeshVertex> box() {
    std::vector<MeshVertex> out;
    const float h = 0.5f;
    struct Side {
        Vec3 n, u, v;
    };
    // u and v as a camera outside the face sees them: right and up.
    const Side sides[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    // Six faces of two triangles make 36 vertices. Corners are not shared between faces, so each
    // face keeps its own flat normal and full picture.
    for (const Side& s : sides)
        face(out, s.n * h, s.u * h, s.v * h, s.n);
    return out;
}

std::vector<MeshVertex> sphere() {
    constexpr int kSlices = 24, kStacks = 16;
    constexpr float kPi = 3.14159265f;
    auto at = [](int slice, int stack) {
        float theta = float(slice) / kSlices * 2 * kPi;
        float phi = float(stack) / kStacks * kPi;
        // Stack 0 is the bottom pole (0, -1, 0) and stack 16 the top, so v rises with height. On a
        // unit sphere the normal is also the direction from the centre, hence the position is n *
        // 0.5.
        Vec3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        return vertex(n * 0.5f, n, float(slice) / kSlices, float(stack) / kStacks);
    };
    std::vector<MeshVertex> out;
    for (int stack = 0; stack < kStacks; ++stack) {
        for (int slice = 0; slice < kSlices; ++slice) {
            // The last slice ends at slice 24, the same place as slice 0 but with u at 1, so the
            // picture does not run backwards across the seam.
            MeshVertex a = at(slice, stack), b = at(slice + 1, stack);
            MeshVertex c = at(slice + 1, stack + 1), d = at(slice, stack + 1);
            // Used only for its sign in the winding test; the vertices keep their own normals.
            Vec3 mid{(a.nx + c.nx) / 2, (a.ny + c.ny) / 2, (a.nz + c.nz) / 2};
            // At a pole two of the four corners meet and one triangle has no area, so it is left
            // out: 24 * 16 * 2 - 48 = 720 triangles.
            if (stack > 0) triangle(out, a, b, c, mid);
            if (stack < kStacks - 1) triangle(out, a, c, d, mid);
        }
    }
    return out;
}

}  // namespace

std::vector<MeshVertex> shapeVertices(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box:
            return box();
        case MeshShape::Sphere:
            return sphere();
        case MeshShape::Quad: {
            std::vector<MeshVertex> out;
            face(out, {}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
            return out;
        }
    }
    // Reached only by a value outside the cases above; build() then gets a count of 0.
    return {};
}

// The context that owns these names must still be current here.
GlMesh::~GlMesh() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void GlMesh::build(MeshShape shape) {
    std::vector<MeshVertex> vertices = shapeVertices(shape);
    count_ = GLsizei(vertices.size());
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // Must stay bound through the glVertexAttribPointer calls, which record the current array
    // buffer in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    // Locations 0, 1 and 2 are position, normal and picture coordinates; the shaders' inputs must
    // use the same numbers.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, u)));
    glBindVertexArray(0);
}

}  // namespace tvk
