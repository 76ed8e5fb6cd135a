#pragma once

#include <array>

#include "platform/engine/math.h"

namespace tvk {

// A 4x4 matrix in column-major order, as GL takes it.
struct Mat4 {
    std::array<float, 16> m{};

    static Mat4 identity();
    Mat4 operator*(const Mat4& o) const;
    // Returns (x, y, z, w) of the matrix times (p, w).
    std::array<float, 4> apply(Vec3 p, float w = 1) const;
    const float* data() const { return m.data(); }
};

// What a camera sees. The scene's camera looks along its local +z with +y up and +x to the
// right (a left-handed world); the view matrix turns that into GL's right-handed eye space.
struct CameraView {
    Mat4 view;
    Mat4 projection;
    Mat4 viewProjection;
    Vec3 eye;
    Vec3 right, up, forward;
    float tanHalfFov = 0;
    float aspect = 1;
    Vec2 shift{};  // the view's centre off the axis, in halves of its width and height
    int width = 1, height = 1;

    // Window pixels from the top left (as the pointer reports them); z is the distance in
    // front of the camera along its view direction, negative behind it.
    Vec3 worldToScreen(Vec3 world) const;
    // The inverse: the world point under a pixel at a distance z along the view direction.
    Vec3 screenToWorld(Vec3 screen) const;
};

CameraView makeCameraView(Vec3 position, Quat rotation, float fieldOfViewDegrees, float nearClip,
                          float farClip, int width, int height, Vec2 shift = {});

}  // namespace tvk
