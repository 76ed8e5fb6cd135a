// The simulation's own sine, cosine, arc tangent, arc sine and hypotenuse: close to the
// standard functions, exact on their special values, and the same bits on every build (the
// browser's suites check the same digest as the desktop's). Box2D's rotations must use them.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/det_math.h"

namespace tvk {
namespace {

uint32_t bitsOf(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float floatOf(uint32_t b) {
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Distance in representable floats; NaN to NaN is 0.
int64_t ulps(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    auto key = [](float f) {
        auto i = int64_t(int32_t(bitsOf(f)));
        return i < 0 ? -(i & 0x7FFFFFFF) : i;
    };
    return std::llabs(key(a) - key(b));
}

// Inputs from a fixed generator: angles of play (a few turns either way), wider ones, and
// any finite float at all.
std::vector<float> sampleAngles() {
    std::vector<float> out;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 32);
    };
    for (int i = 0; i < 40000; ++i) {
        out.push_back((float(next() >> 8) / float(1 << 24) - 0.5f) * 40.f);
        out.push_back((float(next() >> 8) / float(1 << 24) - 0.5f) * 4e6f);
        float any = floatOf(next());
        if (std::isfinite(any)) out.push_back(any);
    }
    return out;
}

// The reference is the double function rounded to float: the double ones are far more
// accurate than a float can show, in every C library.
TEST(DetMath, WithinOneUlpOfTheStandardFunctionsEverywhere) {
    int64_t worst[5] = {};
    std::vector<float> angles = sampleAngles();
    for (size_t i = 0; i < angles.size(); ++i) {
        float x = angles[i];
        float y = angles[(i * 7 + 3) % angles.size()];
        float unit = std::fmod(x, 2.f) - 1.f;
        int64_t e[5] = {
            ulps(detSin(x), float(std::sin(double(x)))),
            ulps(detCos(x), float(std::cos(double(x)))),
            ulps(detAtan2(y, x), float(std::atan2(double(y), double(x)))),
            ulps(detAsin(unit), float(std::asin(double(unit)))),
            ulps(detHypot(x, y), float(std::hypot(double(x), double(y)))),
        };
        for (int k = 0; k < 5; ++k) {
            if (e[k] > worst[k]) worst[k] = e[k];
            ASSERT_LE(e[k], 1) << "function " << k << " at x = " << x << ", y = " << y;
        }
    }
    // Each is the correctly rounded float nearly always; this sample never shows a miss.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(worst[k], 0) << "function " << k;
}

TEST(DetMath, SpecialValuesAreTheStandardOnes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pi = 3.14159265f, half = 1.57079633f;
    struct Case {
        float got, want;
    };
    const Case cases[] = {
        {detSin(0.f), 0.f},
        {detSin(-0.f), -0.f},
        {detCos(-0.f), 1.f},
        {detSin(1e-30f), 1e-30f},
        {detCos(1e-30f), 1.f},
        {detSin(inf), nan},
        {detCos(-inf), nan},
        {detSin(nan), nan},
        {detSin(half), 1.f},
        {detCos(pi), -1.f},
        {detAtan2(0.f, 0.f), 0.f},
        {detAtan2(-0.f, 0.f), -0.f},
        {detAtan2(0.f, -0.f), pi},
        {detAtan2(-0.f, -0.f), -pi},
        {detAtan2(0.f, -1.f), pi},
        {detAtan2(-0.f, -1.f), -pi},
        {detAtan2(1.f, 0.f), half},
        {detAtan2(-1.f, -0.f), -half},
        {detAtan2(inf, inf), 0.785398163f},
        {detAtan2(inf, -inf), 2.35619449f},
        {detAtan2(-inf, -inf), -2.35619449f},
        {detAtan2(1.f, inf), 0.f},
        {detAtan2(-1.f, -inf), -pi},
        {detAtan2(-inf, 1.f), -half},
        {detAtan2(nan, 1.f), nan},
        {detAtan2(1.f, nan), nan},
        {detAtan2(1e-45f, 3e38f), 0.f},
        {detAtan2(3e38f, 1e-45f), half},
        {detAsin(1.f), half},
        {detAsin(-1.f), -half},
        {detAsin(-0.f), -0.f},
        {detAsin(1.0000001f), nan},
        {detAsin(nan), nan},
        {detHypot(3.f, 4.f), 5.f},
        {detHypot(-2e38f, 2e38f), float(std::hypot(double(2e38f), double(2e38f)))},
        {detHypot(3e38f, 3e38f), inf},
        {detHypot(1e-45f, 0.f), 1e-45f},
        {detHypot(inf, nan), inf},
        {detHypot(nan, -inf), inf},
        {detHypot(nan, 1.f), nan},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(c.got)) << "case " << i;
        } else {
            EXPECT_EQ(bitsOf(c.got), bitsOf(c.want)) << "case " << i << ": " << c.got;
        }
    }
}

// The largest floats need the reduction by the table of 2/pi: sin^2 + cos^2 stays 1 and
// the values are the double library's.
TEST(DetMath, HugeAnglesAreReducedExactly) {
    for (float x : {1048576.f, 1048575.9f, 16777216.f, 1e10f, 6.2831853e20f, 1e38f, 3.4028235e38f,
                    -3.4028235e38f, -123456789.f}) {
        EXPECT_LE(ulps(detSin(x), float(std::sin(double(x)))), 1) << x;
        EXPECT_LE(ulps(detCos(x), float(std::cos(double(x)))), 1) << x;
    }
}

// What the browser's suites must give too: any difference of a bit in any input changes it.
TEST(DetMath, TheSameBitsOnEveryBuild) {
    uint64_t digest = 14695981039346656037ull;
    auto mix = [&digest](float f) {
        for (int i = 0; i < 4; ++i) {
            digest ^= (bitsOf(f) >> (8 * i)) & 0xFF;
            digest *= 1099511628211ull;
        }
    };
    std::vector<float> angles = sampleAngles();
    for (size_t i = 0; i < angles.size(); ++i) {
        float x = angles[i], y = angles[(i * 7 + 3) % angles.size()];
        mix(detSin(x));
        mix(detCos(x));
        mix(detAtan2(y, x));
        mix(detAsin(std::fmod(x, 2.f) - 1.f));
        mix(detHypot(x, y));
    }
    EXPECT_EQ(digest, 0x3f70fca6a7047ee8ull) << std::hex << "digest 0x" << digest;
}

// Box2D's rotations come from the same functions (its patch), so a body turned by Box2D and
// one placed by the engine agree to the bit.
TEST(DetMath, Box2dRotationsUseTheSameFunctions) {
    for (float a : sampleAngles()) {
        b2Rot r(a);
        float s = 0, c = 0;
        detSinCos(a, s, c);
        ASSERT_EQ(bitsOf(r.s), bitsOf(s)) << a;
        ASSERT_EQ(bitsOf(r.c), bitsOf(c)) << a;
        ASSERT_EQ(bitsOf(r.GetAngle()), bitsOf(detAtan2(s, c))) << a;
    }
}

}  // namespace
}  // namespace tvk
