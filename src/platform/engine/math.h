/*
 * Small value types for vectors, colours and rotations, with the blending and angle arithmetic on
 * them. Public angles are in degrees and become radians only inside the quaternion conversions.
 * Euler angles go through axisAngle and the quaternion product to become a rotation, and toEuler
 * reads them back. Nothing here normalizes, so rotate and conjugate rely on quaternions already
 * having unit length.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/det_math.h"

namespace tvk {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr bool operator==(const Rgba&) const = default;
};

inline float clamp01(float t) {
    return std::clamp(t, 0.f, 1.f);
}

// Blends clamp their factor, so a factor of 1 or more yields the end value exactly.
inline float lerp(float a, float b, float t) {
    t = clamp01(t);
    // Computing a + (b - a) can round away from b: from 1e8 to 1 it gives 0, hence the separate
    // end case.
    return t >= 1.f ? b : a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}
inline Rgba lerp(Rgba a, Rgba b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Interpolates angles in degrees along the shorter way round.
inline float lerpAngle(float a, float b, float t) {
    // From 350 to 10 the difference is -340, which becomes +20; halfway gives 360, as the result
    // is not wrapped.
    float delta = std::fmod(b - a, 360.f);
    if (delta > 180.f) delta -= 360.f;
    if (delta < -180.f) delta += 360.f;
    return a + delta * clamp01(t);
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Equals the inverse only at unit length.
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Vec3 rotate(Vec3 v) const {
        // v' = v + 2w(u x v) + 2u x (u x v)
        Vec3 u{x, y, z};
        auto cross = [](Vec3 a, Vec3 b) {
            return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        };
        Vec3 t = cross(u, v) * 2.f;
        return v + t * w + cross(u, t);
    }
    // Compares components, so q and its negation differ although they turn vectors alike.
    constexpr bool operator==(const Quat&) const = default;

    static Quat axisAngle(Vec3 axis, float degrees);
    // Euler angles in degrees, applied z first, then x, then y.
    static Quat fromEuler(Vec3 degrees);
    Vec3 toEuler() const;
};

inline Quat Quat::axisAngle(Vec3 axis, float degrees) {
    // Half the angle, in radians: 90 degrees gives pi/4. The axis must have unit length for the
    // result to have it.
    float half = degrees * 3.14159265358979f / 360.f;
    float s = 0, c = 1;
    detSinCos(half, s, c);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

inline Quat Quat::fromEuler(Vec3 e) {
    return axisAngle({0, 1, 0}, e.y) * axisAngle({1, 0, 0}, e.x) * axisAngle({0, 0, 1}, e.z);
}

inline Vec3 Quat::toEuler() const {
    constexpr float kDeg = 180.f / 3.14159265358979f;
    auto wrap = [](float a) { return a < 0 ? a + 360.f : a; };
    // Rounding can push this just past 1, outside the domain of arcsine.
    float sinX = std::clamp(2.f * (w * x - y * z), -1.f, 1.f);
    float ex = detAsin(sinX);
    float ey, ez;
    // Within about 0.8 degrees of straight up or down, y and z turn about the same axis, so z is
    // set to 0 and y carries the whole turn.
    if (std::abs(sinX) > 0.9999f) {
        ey = detAtan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z));
        ez = 0;
    } else {
        ey = detAtan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y));
        ez = detAtan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z));
    }
    // Each angle is brought to 0 to 360, so -30 reads 330. Angles may differ from those given to
    // fromEuler: (120, 0, 0) returns as about (60, 180, 180), the same rotation.
    return {wrap(ex * kDeg), wrap(ey * kDeg), wrap(ez * kDeg)};
}

}  // namespace tvk
