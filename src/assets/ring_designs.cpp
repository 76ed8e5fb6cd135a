#include "assets/ring_designs.h"

#include <algorithm>
#include <cmath>

namespace tvk {
namespace {

constexpr float kPi = 3.14159265f;

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, float s) {
    return {c.r * s, c.g * s, c.b * s};
}

Colour hue(float h) {
    h = h - std::floor(h);
    auto channel = [h](float offset) {
        float x = std::abs(std::fmod(h * 6 + offset, 6.f) - 3) - 1;
        return std::clamp(x, 0.f, 1.f);
    };
    return {channel(0), channel(4), channel(2)};
}

float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Where a texel lies on the ring: `across` runs -1..1 from the inner to the outer edge of
// the band, `angle` 0..1 once round from the right, anticlockwise.
struct BandPoint {
    float across;
    float angle;
    float radius;
};

// The band every design shares, and the outline round both its edges that keeps it clear of
// whatever lies behind: a dark keyline that shows it against a light sky, then a light rim
// that shows it against dark pillars, then the design's soft glow. In the picture's -1..1
// coordinates; the keyline stays two pixels wide, and the rim one and a half, where the
// ring is smallest on a screen.
constexpr float kRadius = 0.70f, kHalf = 0.11f;
constexpr float kKeyline = 0.09f, kRim = 0.07f;
constexpr Colour kKeylineColour{0.08f, 0.06f, 0.14f};

// What a design paints at a point of its band; `glow` is the colour of the halo.
struct Paint {
    Colour colour;
    float alpha = 1;
};

struct Layer {
    Colour colour;
    float alpha;
};

// `top` over `bottom` by its alpha.
Layer over(Layer bottom, Layer top) {
    float a = top.alpha + bottom.alpha * (1 - top.alpha);
    if (a <= 0) return {top.colour, 0};
    auto channel = [&](float t, float b) {
        return (t * top.alpha + b * bottom.alpha * (1 - top.alpha)) / a;
    };
    return {{channel(top.colour.r, bottom.colour.r), channel(top.colour.g, bottom.colour.g),
             channel(top.colour.b, bottom.colour.b)},
            a};
}

template <class F>
std::shared_ptr<PixelImage> ring(Colour glow, float glowStrength, F paint) {
    constexpr int kSize = 256;
    constexpr float kSoft = 0.012f;  // how far an edge softens, about three texels
    auto image = std::make_shared<PixelImage>();
    image->width = kSize;
    image->height = kSize;
    image->rgba.resize(size_t(kSize) * kSize * 4);
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    // The rim is the glow's colour, lightened so that it reads on the darkest pillar.
    const Colour rimColour = mix(glow, {1, 1, 1}, 0.75f);
    const float keylineEnd = kHalf + kKeyline, rimEnd = keylineEnd + kRim;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float u = (float(x) + 0.5f) / kSize * 2 - 1;
            float v = 1 - (float(y) + 0.5f) / kSize * 2;
            float r = std::sqrt(u * u + v * v);
            float angle = std::atan2(v, u) / (2 * kPi);
            if (angle < 0) angle += 1;
            BandPoint b{std::clamp((r - kRadius) / kHalf, -1.f, 1.f), angle, r};
            float d = std::abs(r - kRadius);
            auto inside = [&](float edge) { return 1 - smooth(edge - kSoft, edge, d); };
            // From the back: the glow fading out past the rim, the rim, the keyline, the band.
            float tail = glowStrength *
                         std::exp(-(d - rimEnd) * (d - rimEnd) / (2 * 0.02f * 0.02f)) *
                         (1 - smooth(kRadius + rimEnd, 1, r));
            Layer out{glow, d < rimEnd ? 0.f : tail};
            out = over(out, {rimColour, inside(rimEnd)});
            out = over(out, {kKeylineColour, inside(keylineEnd)});
            if (d < kHalf) {
                Paint p = paint(b);
                out = over(out, {p.colour, p.alpha * inside(kHalf)});
            }
            // Where nothing is painted the colour stays the glow's, so filtering never pulls
            // in black.
            Colour c = out.alpha > 0 ? out.colour : glow;
            uint8_t* px = &image->rgba[(size_t(y) * kSize + size_t(x)) * 4];
            px[0] = byte(c.r);
            px[1] = byte(c.g);
            px[2] = byte(c.b);
            px[3] = byte(out.alpha);
        }
    }
    return image;
}

// Polished metal: a bright ridge along the middle of the band, and light that comes and
// goes round the ring as if from a lamp at the top left.
Paint metal(const BandPoint& b, Colour dark, Colour light) {
    float ridge = 1 - b.across * b.across;
    float lamp = 0.5f + 0.5f * std::cos((b.angle - 0.375f) * 2 * kPi);
    Colour c = mix(dark, light, 0.25f + 0.55f * ridge * (0.5f + 0.5f * lamp));
    float spark = float(std::pow(std::max(0.f, ridge), 6) * std::pow(lamp, 8));
    return {mix(c, {1, 1, 1}, spark)};
}

// The catalogue, in shop order. Prices climb from a few good runs to a long goal.
const std::vector<RingDesign> kDesigns = {
    // Classic: a warm white band going gold at its edges, in a golden glow.
    {"ring_outer_default", "Classic", 0,
     [] {
         return ring({1, 0.78f, 0.35f}, 0.5f, [](const BandPoint& b) {
             return Paint{mix({1, 0.98f, 0.9f}, {1, 0.74f, 0.28f}, b.across * b.across)};
         });
     }},
    {"ring_design_silver", "Silver", 20,
     [] {
         return ring({0.8f, 0.85f, 0.95f}, 0.35f, [](const BandPoint& b) {
             return metal(b, {0.35f, 0.38f, 0.44f}, {0.95f, 0.97f, 1});
         });
     }},
    // Warm at the bottom, cool at the top, with the band darkening to its edges.
    {"ring_design_sunset", "Sunset", 40,
     [] {
         return ring({1, 0.45f, 0.4f}, 0.4f, [](const BandPoint& b) {
             float up = 0.5f - 0.5f * std::cos(b.angle * 2 * kPi - kPi / 2);
             Colour c = mix({1, 0.78f, 0.2f}, {0.95f, 0.25f, 0.45f}, up * 1.2f);
             c = mix(c, {0.45f, 0.2f, 0.75f}, (up - 0.6f) * 2.5f);
             return Paint{scale(c, 0.75f + 0.25f * (1 - b.across * b.across))};
         });
     }},
    // Red and white stripes slanting round the band.
    {"ring_design_candy", "Candy", 70,
     [] {
         return ring({1, 0.5f, 0.55f}, 0.35f, [](const BandPoint& b) {
             float phase = b.angle * 18 + b.across * 0.45f;
             float s = smooth(-0.06f, 0.06f, std::sin(phase * 2 * kPi));
             Colour c = mix({0.9f, 0.1f, 0.2f}, {1, 0.97f, 0.95f}, s);
             return Paint{scale(c, 0.8f + 0.2f * (1 - b.across * b.across))};
         });
     }},
    // Deep blue inside to foam at the outer edge.
    {"ring_design_ocean", "Ocean", 110,
     [] {
         return ring({0.3f, 0.8f, 1}, 0.4f, [](const BandPoint& b) {
             float t = 0.5f + 0.5f * b.across;
             float ripple = 0.5f + 0.5f * std::sin(b.angle * 2 * kPi * 9 + b.across * 2);
             Colour c = mix({0.05f, 0.2f, 0.6f}, {0.2f, 0.85f, 0.9f}, t);
             return Paint{mix(c, {0.9f, 1, 1}, float(std::pow(t, 6) * ripple))};
         });
     }},
    // Light dots on a violet band, evenly round the ring.
    {"ring_design_dots", "Dots", 160,
     [] {
         return ring({0.75f, 0.5f, 1}, 0.3f, [](const BandPoint& b) {
             float cell = b.angle * 20 - std::floor(b.angle * 20) - 0.5f;
             float along = cell * 2 * kPi * kRadius / 20;
             float across = b.across * kHalf;
             float dist = std::sqrt(along * along + across * across);
             float dot = 1 - smooth(0.045f, 0.06f, dist);
             return Paint{mix({0.35f, 0.15f, 0.65f}, {1, 0.9f, 0.5f}, dot)};
         });
     }},
    {"ring_design_copper", "Copper", 230,
     [] {
         return ring({1, 0.55f, 0.3f}, 0.35f, [](const BandPoint& b) {
             return metal(b, {0.4f, 0.16f, 0.07f}, {1, 0.68f, 0.45f});
         });
     }},
    // A thin white-hot core in a wide cyan glow.
    {"ring_design_neon", "Neon", 320,
     [] {
         return ring({0.1f, 1, 0.9f}, 0.85f, [](const BandPoint& b) {
             float core = 1 - smooth(0.15f, 0.45f, std::abs(b.across));
             Colour c = mix({0.05f, 0.75f, 0.85f}, {0.9f, 1, 1}, core);
             return Paint{c, 0.55f + 0.45f * core};
         });
     }},
    // Two rows of squares, black and white, like a finish flag.
    {"ring_design_checker", "Checker", 450,
     [] {
         return ring({0.9f, 0.9f, 0.9f}, 0.25f, [](const BandPoint& b) {
             int column = int(std::floor(b.angle * 24));
             int row = b.across < 0 ? 0 : 1;
             bool light = (column + row) % 2 == 0;
             return Paint{light ? Colour{0.97f, 0.97f, 0.97f} : Colour{0.1f, 0.1f, 0.14f}};
         });
     }},
    // A green wave line running round a dark band.
    {"ring_design_waves", "Waves", 650,
     [] {
         return ring({0.5f, 1, 0.5f}, 0.35f, [](const BandPoint& b) {
             float wave = 0.55f * std::sin(b.angle * 2 * kPi * 10);
             float line = 1 - smooth(0.12f, 0.3f, std::abs(b.across - wave));
             return Paint{mix({0.05f, 0.25f, 0.2f}, {0.55f, 1, 0.45f}, line)};
         });
     }},
    // Rich gold with a ring of small stars engraved along the middle.
    {"ring_design_gold", "Gold", 900,
     [] {
         return ring({1, 0.8f, 0.3f}, 0.55f, [](const BandPoint& b) {
             Paint p = metal(b, {0.55f, 0.33f, 0.02f}, {1, 0.93f, 0.55f});
             float cell = b.angle * 16 - std::floor(b.angle * 16) - 0.5f;
             float star = 1 - smooth(0.05f, 0.14f, std::abs(cell) + std::abs(b.across) * 0.18f);
             p.colour = mix(p.colour, {1, 1, 0.9f}, star);
             return p;
         });
     }},
    // Every hue once round the ring, brighter along the middle.
    {"ring_design_rainbow", "Rainbow", 1300,
     [] {
         return ring({1, 1, 1}, 0.45f, [](const BandPoint& b) {
             Colour c = hue(b.angle);
             return Paint{mix(c, {1, 1, 1}, 0.35f * (1 - b.across * b.across) - 0.1f)};
         });
     }},
};

}  // namespace

const std::vector<RingDesign>& ringDesigns() {
    return kDesigns;
}

std::shared_ptr<PixelImage> makeRingDesignPicture(std::string_view picture) {
    for (const RingDesign& d : kDesigns) {
        if (d.picture == picture) return d.paint();
    }
    return nullptr;
}

}  // namespace tvk
