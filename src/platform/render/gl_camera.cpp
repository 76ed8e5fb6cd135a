/*
 * Turns a camera's pose, lens and window size into GL's matrices, and maps points between the
 * world and window pixels. makeCameraView fills a CameraView; worldToScreen and screenToWorld then
 * work from its axes, tanHalfFov, aspect and shift, not from the matrices. The projection is thus
 * written out in both forms, and a change to one must be made in the other.
 */
#include "platform/render/gl_camera.h"

#include <algorithm>
#include <cmath>

namespace tvk {

namespace {
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
}  // namespace

Mat4 Mat4::identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

// Entry (row, c) sits at c * 4 + row, so row 1 of column 3 is m[13]. The product applies `o`
// first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += m[size_t(k * 4 + row)] * o.m[size_t(c * 4 + k)];
            r.m[size_t(c * 4 + row)] = s;
        }
    }
    return r;
}

std::array<float, 4> Mat4::apply(Vec3 p, float w) const {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row) {
        r[size_t(row)] = m[size_t(row)] * p.x + m[size_t(4 + row)] * p.y +
                         m[size_t(8 + row)] * p.z + m[size_t(12 + row)] * w;
    }
    return r;
}

CameraView makeCameraView(Vec3 position, Quat rotation, float fieldOfViewDegrees, float nearClip,
                          float farClip, int width, int height, Vec2 shift) {
    CameraView v;
    v.shift = shift;
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    v.aspect = float(v.width) / float(v.height);
    v.eye = position;
    v.right = rotation.rotate({1, 0, 0});
    v.up = rotation.rotate({0, 1, 0});
    v.forward = rotation.rotate({0, 0, 1});

    // Rows: right, up, and minus forward, since GL's eye looks down its -z.
    Mat4& m = v.view;
    m = Mat4::identity();
    Vec3 rows[3] = {v.right, v.up, -v.forward};
    for (int r = 0; r < 3; ++r) {
        m.m[size_t(0 + r)] = rows[r].x;
        m.m[size_t(4 + r)] = rows[r].y;
        m.m[size_t(8 + r)] = rows[r].z;
        // Puts the eye at the origin: `position` itself comes out as 0 on each axis.
        m.m[size_t(12 + r)] = -dot(rows[r], position);
    }

    float fov = std::clamp(fieldOfViewDegrees, 1.f, 179.f) * 3.14159265f / 180.f;
    float n = std::max(nearClip, 1e-4f);
    // Keeps f above n, since the depth terms divide by n - f.
    float f = std::max(farClip, n * 1.001f);
    v.tanHalfFov = std::tan(fov / 2);
    Mat4& p = v.projection;
    p.m.fill(0);
    p.m[0] = 1 / (v.tanHalfFov * v.aspect);
    p.m[5] = 1 / v.tanHalfFov;
    // An off-axis view: x and y in clip space move by the shift times the depth.
    p.m[8] = shift.x;
    p.m[9] = shift.y;
    // With m[11] making w the depth, a point at n lands on -1 and one at f on +1 after the divide.
    p.m[10] = (f + n) / (n - f);
    p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f);
    v.viewProjection = v.projection * v.view;
    return v;
}

Vec3 CameraView::worldToScreen(Vec3 world) const {
    Vec3 d = world - eye;
    float depth = dot(d, forward);
    // In the eye's own plane the divide has no answer, so only the tiny z tells this result from
    // the window's corner.
    if (std::abs(depth) < 1e-6f) return {0, 0, depth};
    // Perspective on the camera's own axes, so a point behind still maps consistently.
    float nx = dot(d, right) / (depth * tanHalfFov * aspect) - shift.x;
    float ny = dot(d, up) / (depth * tanHalfFov) - shift.y;
    return {(nx + 1) * 0.5f * float(width), (1 - ny) * 0.5f * float(height), depth};
}

Vec3 CameraView::screenToWorld(Vec3 screen) const {
    float nx = screen.x / float(width) * 2 - 1;
    float ny = 1 - screen.y / float(height) * 2;
    // Not normalised: its forward part is 1, so scaling by screen.z gives that depth, not that
    // length along the ray.
    Vec3 dir = right * ((nx + shift.x) * tanHalfFov * aspect) + up * ((ny + shift.y) * tanHalfFov) +
               forward;
    return eye + dir * screen.z;
}

}  // namespace tvk
