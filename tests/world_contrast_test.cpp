// The ball, its rope and the rings stand out from the corridor in every colour theme: seen
// at the size a phone held sideways shows them, each keeps at least 3:1 against the sky, the
// pillars and the far ground of every theme, as lit and fogged, by its body or by its
// outline. A ring must do so all the way round: along every line from its centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/ring_designs.h"
#include "assets/textures.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/line_to_hook.h"
#include "scene/game_scene.h"
#include "scene/layout.h"
#include "scene/themes.h"
#include "support/contrast.h"
#include "support/harness.h"
#include "world/circles_spawner.h"

namespace tvk {
namespace {

using testing::contrast;
using testing::over;
using testing::worldColours;

constexpr float kPi = 3.14159265f;
constexpr float kNeeded = 3;

// A 915x412 window shows the corridor's whole safe height, and no more: the fewest pixels
// a world unit gets in any window the game is played in.
constexpr float kPixelsPerUnit = 412 / (layout::kCameraSafeMax.y - layout::kCameraSafeMin.y);

// A square picture as seen on the screen, one colour with straight alpha per pixel.
struct Seen {
    int size = 0;
    std::vector<Rgba> px;
    Rgba at(int x, int y) const {
        if (x < 0 || y < 0 || x >= size || y >= size) return {0, 0, 0, 0};
        return px[size_t(y) * size_t(size) + size_t(x)];
    }
};

Rgba texel(const PixelImage& p, int x, int y) {
    const uint8_t* t = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return {t[0] / 255.f, t[1] / 255.f, t[2] / 255.f, t[3] / 255.f};
}

// Each screen pixel the mean of the texels whose centres fall in it, weighted by their
// alpha, as filtering gives it; `phase` shifts the picture against the pixel grid.
Seen shrink(const PixelImage& p, float pixels, float phase) {
    Seen s;
    s.size = int(std::ceil(pixels + phase)) + 1;
    std::vector<Rgba> sum(size_t(s.size) * size_t(s.size), {0, 0, 0, 0});
    std::vector<int> count(sum.size(), 0);
    const float k = pixels / float(p.width);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int sx = int((float(x) + 0.5f) * k + phase), sy = int((float(y) + 0.5f) * k + phase);
            size_t i = size_t(sy) * size_t(s.size) + size_t(sx);
            Rgba t = texel(p, x, y);
            sum[i] = {sum[i].r + t.r * t.a, sum[i].g + t.g * t.a, sum[i].b + t.b * t.a,
                      sum[i].a + t.a};
            ++count[i];
        }
    }
    s.px.resize(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) {
        Rgba c = sum[i];
        float a = count[i] ? c.a / float(count[i]) : 0;
        s.px[i] = c.a > 0 ? Rgba{c.r / c.a, c.g / c.a, c.b / c.a, a} : Rgba{0, 0, 0, 0};
    }
    return s;
}

struct Look {
    Rgba back;       // the world behind
    Rgba fogColour;  // the sky
    float fog;       // how far the thing itself is lost in the fog
};

// `c` tinted, fogged and blended over `back`.
Rgba drawn(Rgba back, Rgba c, Rgba tint, const Look& look) {
    Rgba t{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    Rgba f = over(t, {look.fogColour.r, look.fogColour.g, look.fogColour.b, look.fog});
    return over(back, {f.r, f.g, f.b, t.a});
}

// The lowest, over the lines from the picture's centre, of the best contrast along each.
float worstLineFromCentre(const Seen& s, float pixels, float phase, Rgba tint, const Look& look) {
    std::vector<float> ratio(s.px.size());
    for (size_t i = 0; i < ratio.size(); ++i)
        ratio[i] = s.px[i].a > 0 ? contrast(drawn(look.back, s.px[i], tint, look), look.back) : 1;
    float worst = 99;
    const float c = pixels / 2 + phase;
    for (int k = 0; k < 360; ++k) {
        float dx = std::cos(float(k) * kPi / 180), dy = std::sin(float(k) * kPi / 180);
        float best = 1;
        for (float r = 0; r <= pixels / 2 + 1; r += 0.25f) {
            int x = int(std::floor(c + r * dx)), y = int(std::floor(c + r * dy));
            if (x >= 0 && y >= 0 && x < s.size && y < s.size)
                best = std::max(best, ratio[size_t(y) * size_t(s.size) + size_t(x)]);
        }
        worst = std::min(worst, best);
    }
    return worst;
}

// Every theme's world behind, the thing as near as the ball and as far as the view reaches.
std::vector<Look> looks() {
    const RenderSettings* env = RenderSettings::current.get();
    float far = std::sqrt(
        std::pow(std::max(std::abs(layout::kCameraSafeMin.x), std::abs(layout::kCameraSafeMax.x)),
                 2.f) +
        std::pow(layout::kCameraSafeMax.y, 2.f) + std::pow(layout::kCameraOffset.z, 2.f));
    float fogFar =
        env ? std::clamp((far - env->fogStart) / (env->fogEnd - env->fogStart), 0.f, 1.f) : 0.f;
    std::vector<Look> out;
    for (const ColorTemplate& t : colorThemes()) {
        for (Rgba back : worldColours(t)) {
            for (float fog : {0.f, fogFar})
                out.push_back({back, t.colAmbient, fog});
        }
    }
    return out;
}

float worstOver(const PixelImage& picture, float worldSize, Rgba tint, const std::string& what) {
    const float pixels = worldSize * kPixelsPerUnit;
    float worst = 99;
    Look where{};
    for (float phase : {0.f, 0.5f}) {
        Seen s = shrink(picture, pixels, phase);
        for (const Look& look : looks()) {
            float r = worstLineFromCentre(s, pixels, phase, tint, look);
            if (r < worst) worst = r, where = look;
        }
    }
    std::printf("contrast: %s, lowest %.2f:1, over (%.2f %.2f %.2f), fog %.2f\n", what.c_str(),
                double(worst), double(where.back.r), double(where.back.g), double(where.back.b),
                double(where.fog));
    return worst;
}

class WorldContrast : public ::testing::Test {
  protected:
    void SetUp() override {
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
    }
    testing::Harness h;
};

TEST_F(WorldContrast, EveryRingDesignAndTheInnerRing) {
    GameObject* ring = CirclesSpawner::instance->circleBase.get();
    ASSERT_TRUE(ring);
    const SpriteRenderer* outer = ring->findChild("ExternalRing")->getComponent<SpriteRenderer>();
    const SpriteRenderer* inner = ring->findChild("InternalRing")->getComponent<SpriteRenderer>();
    ASSERT_TRUE(outer && inner && inner->sprite);
    for (const RingDesign& d : ringDesigns()) {
        auto picture = proceduralPicture(d.picture);
        ASSERT_TRUE(picture) << d.picture;
        EXPECT_GE(worstOver(*picture, outer->size.x, outer->color, std::string(d.name)), kNeeded)
            << d.name;
    }
    auto picture = proceduralPicture(inner->sprite->name);
    ASSERT_TRUE(picture);
    EXPECT_GE(worstOver(*picture, inner->size.x, inner->color, "inner ring"), kNeeded);
}

TEST_F(WorldContrast, TheBallByItsBodyOrItsRim) {
    GameObject* ball = h.find("Player");
    ASSERT_TRUE(ball);
    const Rgba body = ball->getComponent<Renderer>()->sharedMaterial().color;
    // The rim is drawn around the ball on the ball's plane; the ball hides its middle.
    const SpriteRenderer* rim = ball->getComponentInChildren<SpriteRenderer>();
    ASSERT_TRUE(rim && rim->sprite) << "the ball has no rim";
    auto rimPicture = proceduralPicture(rim->sprite->name);
    ASSERT_TRUE(rimPicture);
    const float size = std::max(rim->size.x, 2 * layout::kBallRadius);
    PixelImage seen;
    seen.width = seen.height = 256;
    seen.rgba.resize(256 * 256 * 4);
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            float u = ((float(x) + 0.5f) / 256 - 0.5f) * size;
            float v = ((float(y) + 0.5f) / 256 - 0.5f) * size;
            Rgba c{0, 0, 0, 0};
            if (std::hypot(u, v) <= layout::kBallRadius) {
                c = body;
            } else {
                int tx = std::clamp(int((u / rim->size.x + 0.5f) * float(rimPicture->width)), 0,
                                    rimPicture->width - 1);
                int ty = std::clamp(int((v / rim->size.y + 0.5f) * float(rimPicture->height)), 0,
                                    rimPicture->height - 1);
                Rgba t = texel(*rimPicture, tx, ty);
                c = {t.r * rim->color.r, t.g * rim->color.g, t.b * rim->color.b,
                     t.a * rim->color.a};
            }
            uint8_t* p = &seen.rgba[(size_t(y) * 256 + size_t(x)) * 4];
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
        }
    }
    EXPECT_GE(worstOver(seen, size, {1, 1, 1, 1}, "ball"), kNeeded);
}

TEST_F(WorldContrast, TheRopeByItsCoreOrItsOutline) {
    LineToHook* rope = LineToHook::instance.get();
    ASSERT_TRUE(rope && rope->lineRenderer());
    const LineRenderer& core = *rope->lineRenderer();
    const LineRenderer* outline = rope->outlineRenderer();
    // Across the rope, at the size it shows: the best pixel of the cross-section, wherever
    // the rope falls on the pixel grid.
    const float half = std::max(core.width, outline ? outline->width : 0.f) / 2;
    float worst = 99;
    for (float phase : {0.f, 0.25f, 0.5f, 0.75f}) {
        const int pixels = int(std::ceil(2 * half * kPixelsPerUnit + phase)) + 1;
        for (const Look& look : looks()) {
            float best = 1;
            for (int p = 0; p < pixels; ++p) {
                // The pixel's mean over sixteen points across it.
                Rgba sum{0, 0, 0, 0};
                for (int k = 0; k < 16; ++k) {
                    float at = (float(p) + (float(k) + 0.5f) / 16 - phase) / kPixelsPerUnit - half;
                    Rgba d = look.back;
                    if (outline && std::abs(at) <= outline->width / 2)
                        d = drawn(d, outline->color, {1, 1, 1, 1}, look);
                    if (std::abs(at) <= core.width / 2)
                        d = drawn(d, core.color, {1, 1, 1, 1}, look);
                    sum = {sum.r + d.r / 16, sum.g + d.g / 16, sum.b + d.b / 16, 1};
                }
                best = std::max(best, contrast(sum, look.back));
            }
            worst = std::min(worst, best);
        }
    }
    std::printf("contrast: rope, lowest %.2f:1\n", double(worst));
    EXPECT_GE(worst, kNeeded);
}

}  // namespace
}  // namespace tvk
