#include "assets/textures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "assets/ring_designs.h"

namespace tvk {
namespace {

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

struct Texel {
    float r = 1, g = 1, b = 1, a = 0;
};

// Fills a square picture from a function of the centred coordinates (-1..1, y up).
template <class F>
std::shared_ptr<PixelImage> paint(int size, F texel) {
    auto image = std::make_shared<PixelImage>();
    image->width = size;
    image->height = size;
    image->rgba.resize(size_t(size) * size_t(size) * 4);
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) / float(size) * 2 - 1;
            float v = 1 - (float(y) + 0.5f) / float(size) * 2;
            Texel t = texel(u, v, x, y);
            uint8_t* p = &image->rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = byte(t.r);
            p[1] = byte(t.g);
            p[2] = byte(t.b);
            p[3] = byte(t.a);
        }
    }
    return image;
}

// A bright band at `radius` with a soft glow around it, in `glow` colour.
Texel ringTexel(float u, float v, float radius, float width, float sigma, Texel glow) {
    float d = std::abs(std::sqrt(u * u + v * v) - radius);
    float core = 1 - smoothstep(width * 0.5f, width, d);
    float halo = 0.65f * std::exp(-d * d / (2 * sigma * sigma));
    float a = std::max(core, halo);
    // Colour stays set where alpha is 0, so filtering never pulls in a dark fringe.
    return {glow.r + (1 - glow.r) * core, glow.g + (1 - glow.g) * core,
            glow.b + (1 - glow.b) * core, a};
}

std::shared_ptr<PixelImage> make(std::string_view name) {
    if (name == kRingInner) {
        // The centre to aim for, small on the screen: a bright disc in a dark keyline and a
        // light rim, each a couple of pixels wide. The disc shows on dark pillars, the keyline
        // on a light sky.
        return paint(128, [](float u, float v, int, int) {
            constexpr float kDisc = 0.42f, kLine = 0.72f, kRim = 0.86f, kSoft = 0.04f;
            float r = std::sqrt(u * u + v * v);
            auto inside = [r](float edge) { return 1 - smoothstep(edge - kSoft, edge, r); };
            float disc = inside(kDisc), line = inside(kLine);
            float a = std::max(0.9f * inside(kRim), line);
            float shade = line > 0.5f ? 0.08f + 0.92f * disc : 1.f;
            return Texel{shade, shade, shade, a};
        });
    }
    if (name == kBallRim) {
        return paint(64, [](float u, float v, int, int) {
            float r = std::sqrt(u * u + v * v);
            return Texel{1, 1, 1, 1 - smoothstep(0.94f, 1.f, r)};
        });
    }
    if (name == kRingShard) {
        // A sliver: long along x, tapering to points at both ends.
        return paint(64, [](float u, float v, int, int) {
            float half = 0.22f * (1 - u * u);
            float edge = half - std::abs(v - 0.15f * (1 - u * u));
            return Texel{1, 1, 1, smoothstep(0.f, 0.05f, edge)};
        });
    }
    if (name == kSeparatorStripes) {
        // Diagonal bands with a period that divides the size, so the picture tiles both ways.
        return paint(64, [](float, float, int x, int y) {
            float phase = float((x + y) % 32) / 32.f;
            float band = smoothstep(0.f, 0.08f, phase) * (1 - smoothstep(0.42f, 0.5f, phase));
            return Texel{1, 1, 1, 0.25f + 0.6f * band};
        });
    }
    if (name == kBestMarker) {
        // Drawn stretched along v: eight dashes over its length, each with a gap of half.
        return paint(128, [](float u, float, int, int y) {
            float core = 1 - smoothstep(0.25f, 0.45f, std::abs(u));
            float glow = 0.45f * std::exp(-u * u * 3);
            float phase = float(y % 16) / 16.f;
            float dash = smoothstep(0.f, 0.06f, phase) * (1 - smoothstep(0.60f, 0.66f, phase));
            return Texel{1, 1, 1, std::max(core * (0.35f + 0.65f * dash), glow)};
        });
    }
    if (name == kParticleSoft) {
        return paint(64, [](float u, float v, int, int) {
            float r = std::sqrt(u * u + v * v);
            return Texel{1, 1, 1, std::exp(-r * r * 4) * (1 - smoothstep(0.8f, 1.f, r))};
        });
    }
    if (name == kSoundOn || name == kSoundOff) {
        bool off = name == kSoundOff;
        return paint(128, [off](float u, float v, int, int) {
            float shade = off ? 0.55f : 1.f;
            // A stroke from corner to corner marks the sound as off.
            float stroke = off ? 1 - smoothstep(0.05f, 0.09f, std::abs(u - v) * 0.7071f) : 0;
            Texel t{shade, shade, shade, 1};
            t.r = t.r * (1 - stroke) + 0.75f * stroke;
            t.g = t.g * (1 - stroke) + 0.2f * stroke;
            t.b = t.b * (1 - stroke) + 0.2f * stroke;
            return t;
        });
    }
    if (name == kSpecialPoint) {
        // A diamond cut in four facets, each lit a little differently.
        return paint(128, [](float u, float v, int, int) {
            float d = std::abs(u) * 1.15f + std::abs(v) * 0.9f;
            float a = 1 - smoothstep(0.80f, 0.84f, d);
            float facet = (u < 0 ? 0.1f : 0.f) + (v > 0 ? 0.12f : -0.05f);
            float rim = smoothstep(0.62f, 0.80f, d) * 0.25f;
            float shade = std::clamp(0.82f + facet - rim, 0.f, 1.f);
            return Texel{shade, shade * 0.82f, shade * 0.32f, a};
        });
    }
    return makeRingDesignPicture(name);
}

// Distance from (u, v) to the segment a-b.
float segmentDistance(float u, float v, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
    float ex = u - (ax + t * dx), ey = v - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Paints `top` over `bottom` by its alpha.
Texel over(Texel bottom, Texel top) {
    float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return bottom;
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

}  // namespace

namespace {

// The icon's picture at (u, v), with the plate's corners rounded (`rounded`) or filling the
// whole square, where a phone cuts its own shape out of it.
Texel iconTexel(float u, float v, float px, bool rounded) {
    // A rounded square plate, dusk blue at the top to violet at the bottom.
    float qx = std::max(std::abs(u) - 0.62f, 0.f), qy = std::max(std::abs(v) - 0.62f, 0.f);
    float plate = rounded ? 1 - smoothstep(-px, px, std::sqrt(qx * qx + qy * qy) - 0.3f) : 1.f;
    float t = (v + 1) * 0.5f;
    Texel out{0.30f + 0.10f * t, 0.16f + 0.30f * t, 0.42f + 0.20f * t, plate};
    // The ring, golden as the default design.
    Texel ring = ringTexel(u - 0.18f, v + 0.05f, 0.46f, 0.07f + px, 0.05f, {1.f, 0.78f, 0.35f, 1});
    ring.a *= plate;
    out = over(out, ring);
    // The rope from the hook above, and the ball at its end.
    float rope =
        1 - smoothstep(0.02f, 0.02f + px, segmentDistance(u, v, -0.55f, 0.95f, -0.1f, -0.05f));
    out = over(out, Texel{0.92f, 0.92f, 0.96f, rope * plate});
    float ball = 1 - smoothstep(0.17f - px, 0.17f + px, std::hypot(u + 0.1f, v + 0.05f));
    float shine = std::exp(-((u + 0.16f) * (u + 0.16f) + (v - 0.01f) * (v - 0.01f)) * 60);
    out = over(out, Texel{1.f, 0.45f + 0.4f * shine, 0.25f + 0.6f * shine, ball});
    return out;
}

}  // namespace

std::shared_ptr<PixelImage> appIcon(int size) {
    // Edges soften over about one pixel whatever the size.
    const float px = 2.f / float(size);
    return paint(size, [px](float u, float v, int, int) { return iconTexel(u, v, px, true); });
}

std::shared_ptr<PixelImage> maskableAppIcon(int size) {
    // Phones keep the circle of 80% of the width whatever shape they cut: the drawing
    // shrinks into it and the plate runs to the edges.
    constexpr float kSafe = 0.78f;
    const float px = 2.f / (float(size) * kSafe);
    return paint(size, [px](float u, float v, int, int) {
        return iconTexel(u / kSafe, v / kSafe, px, false);
    });
}

std::shared_ptr<const PixelImage> proceduralPicture(std::string_view name) {
    // Made once per name: the device asks every time it meets a name it has not uploaded.
    static std::map<std::string, std::shared_ptr<const PixelImage>, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    std::shared_ptr<const PixelImage> image = make(name);
    if (image) made.emplace(std::string(name), image);
    return image;
}

const std::vector<std::string_view>& proceduralPictureNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all{
            kRingOuterDefault, kRingInner, kRingShard,    kSeparatorStripes, kParticleSoft,
            kSoundOn,          kSoundOff,  kSpecialPoint, kBallRim,          kBestMarker};
        for (const RingDesign& d : ringDesigns()) {
            if (d.picture != kRingOuterDefault) all.push_back(d.picture);
        }
        return all;
    }();
    return names;
}

}  // namespace tvk
