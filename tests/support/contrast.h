#pragma once

// Contrast as the accessibility guidelines measure it, and the colours of the corridor that
// can lie behind what is drawn over it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/math.h"
#include "world/color_template.h"

namespace tvk::testing {

inline float linearChannel(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float luminance(Rgba c) {
    return 0.2126f * linearChannel(c.r) + 0.7152f * linearChannel(c.g) +
           0.0722f * linearChannel(c.b);
}
inline float contrast(Rgba a, Rgba b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// Straight alpha, as the renderer blends.
inline Rgba over(Rgba back, Rgba front) {
    float a = std::clamp(front.a, 0.f, 1.f);
    return {back.r + (front.r - back.r) * a, back.g + (front.g - back.g) * a,
            back.b + (front.b - back.b) * a, 1};
}
inline Rgba scaled(Rgba c, float k) {
    return {c.r * k, c.g * k, c.b * k, 1};
}

// What may lie behind: the sky, and the pillars and the far ground from the ambient light
// alone to full light, clear or half lost in the fog.
inline std::vector<Rgba> worldColours(const ColorTemplate& t) {
    std::vector<Rgba> out{t.colAmbient};
    for (Rgba c : {t.colEvenPillars, t.colOddPillars, t.colFarGround}) {
        for (float light : {0.4f, 0.7f, 1.f}) {
            for (float fog : {0.f, 0.5f})
                out.push_back(
                    over(scaled(c, light), {t.colAmbient.r, t.colAmbient.g, t.colAmbient.b, fog}));
        }
    }
    return out;
}

}  // namespace tvk::testing
