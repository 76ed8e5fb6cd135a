#pragma once

#include <cmath>

#include "platform/engine/math.h"

namespace tvk {

// Steps toward the target by at most `maxStep`, landing on it exactly once it is within one
// step, so the effects can test for arrival with ==.
inline Vec2 moveTowards(Vec2 current, Vec2 target, float maxStep) {
    float dx = target.x - current.x, dy = target.y - current.y;
    float sq = dx * dx + dy * dy;
    if (sq == 0 || (maxStep >= 0 && sq <= maxStep * maxStep)) return target;
    float d = std::sqrt(sq);
    return {current.x + dx / d * maxStep, current.y + dy / d * maxStep};
}

inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep) {
    Vec3 delta = target - current;
    float sq = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    if (sq == 0 || (maxStep >= 0 && sq <= maxStep * maxStep)) return target;
    return current + delta * (maxStep / std::sqrt(sq));
}

inline float squaredDistance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace tvk
