#include "platform/core/det_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tvk {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kPiLo = 1.2246467991473532e-16;  // pi - kPi
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kHalfPiLo = 6.123233995736766e-17;  // pi/2 - kHalfPi
constexpr double kTwoOverPi = 0.6366197723675814;
// pi/2 in two parts: the first has 31 significant bits, so that k times it is exact for
// every k below 2^21; the second is the rest, rounded.
constexpr double kHalfPi1 = 1.5707963267341256;
constexpr double kHalfPi1Tail = 6.077100506506192e-11;
// Below this the quadrant count k stays under 2^20 and the two-part reduction is exact
// enough; above it the reduction takes the bits of 2/pi from the table.
constexpr float kFastReduction = 1048576.f;  // 2^20

// 2/pi in binary from 2^0 on (its first word is the whole part, 0), then 288 bits after
// the point: enough for the largest float.
constexpr uint32_t kTwoOverPiBits[] = {0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                       0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A};

struct Reduced {
    int quadrant;  // x = quadrant * pi/2 + r, modulo 4 quadrants
    double r;      // |r| <= pi/4 (a hair more on the fast path)
};

// Exact reduction for a large finite float: x = m * 2^e with m a 24-bit integer, so
// x * 2/pi modulo 4 needs only the bits of 2/pi from 2^-(e-1) on. 128 of them times m,
// kept modulo 4, give the quadrant and a fraction with at least 60 good bits.
Reduced reduceLarge(float x) {
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    int e = static_cast<int>((bits >> 23) & 0xFF) - 127 - 23;
    uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    // Window of 2/pi starting at its bit e-1 (weight 2 once multiplied by 2^e): four
    // 32-bit limbs, the first one's top two bits being the whole part.
    int start = e - 2 + 32;  // index of that bit in the table, counted from 0 (e >= -3 here)
    int word = start / 32, shift = start % 32;
    uint64_t limb[4];
    for (int j = 0; j < 4; ++j) {
        uint32_t hi = kTwoOverPiBits[word + j];
        uint32_t lo = kTwoOverPiBits[word + j + 1];
        limb[j] = shift == 0 ? hi : ((hi << shift) | (lo >> (32 - shift))) & 0xFFFFFFFFu;
    }
    // m times the window, limb by limb from the lowest; what carries out of the top limb is
    // a multiple of 4 and is dropped.
    uint32_t product[4];
    uint64_t carry = 0;
    for (int j = 3; j >= 0; --j) {
        uint64_t p = m * limb[j] + carry;
        product[j] = static_cast<uint32_t>(p & 0xFFFFFFFFu);
        carry = p >> 32;
    }
    int quadrant = static_cast<int>(product[0] >> 30);
    // The fraction in 94 bits: 62 in hi, 32 in lo. Past one half, round up to the next
    // quadrant and take the fraction from below.
    uint64_t hi = (static_cast<uint64_t>(product[0] & 0x3FFFFFFFu) << 32) | product[1];
    uint64_t lo = product[2];
    bool negative = false;
    if (hi >> 61) {
        quadrant = (quadrant + 1) & 3;
        negative = true;
        uint64_t borrow = lo != 0 ? 1 : 0;
        lo = (0x100000000ull - lo) & 0xFFFFFFFFu;
        hi = (1ull << 62) - hi - borrow;
    }
    double f = static_cast<double>(hi) * 0x1p-62 + static_cast<double>(lo) * 0x1p-94;
    double r = f * kHalfPi;
    if (negative) r = -r;
    if (x < 0) {
        r = -r;
        quadrant = (4 - quadrant) & 3;
    }
    return {quadrant, r};
}

Reduced reduce(float x) {
    if (std::fabs(x) < kFastReduction) {
        double xd = x;
        double k = std::nearbyint(xd * kTwoOverPi);
        // k * kHalfPi1 is exact, and so is the first subtraction (the two are close).
        double r = (xd - k * kHalfPi1) - k * kHalfPi1Tail;
        return {static_cast<int>(static_cast<int64_t>(k) & 3), r};
    }
    return reduceLarge(x);
}

// Taylor series on |r| <= pi/4 + a little: the first term left out is below 5e-17
// relative, well under a double's rounding.
double sinKernel(double r) {
    double z = r * r;
    double p = -7.647163731819816e-13;
    p = p * z + 1.6059043836821613e-10;
    p = p * z - 2.505210838544172e-08;
    p = p * z + 2.7557319223985893e-06;
    p = p * z - 0.0001984126984126984;
    p = p * z + 0.008333333333333333;
    p = p * z - 0.16666666666666666;
    return r + r * z * p;
}

double cosKernel(double r) {
    double z = r * r;
    double p = 4.779477332387385e-14;
    p = p * z - 1.1470745597729725e-11;
    p = p * z + 2.08767569878681e-09;
    p = p * z - 2.755731922398589e-07;
    p = p * z + 2.48015873015873e-05;
    p = p * z - 0.001388888888888889;
    p = p * z + 0.041666666666666664;
    return 1.0 - 0.5 * z + z * z * p;
}

// atan(t) for 0 <= t <= 1: two half-angle steps, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))),
// bring t under tan(pi/16) ~ 0.199, where twelve terms of the series are enough.
double atanUnit(double t) {
    for (int i = 0; i < 2; ++i)
        t = t / (1.0 + std::sqrt(1.0 + t * t));
    constexpr double kTerms[] = {1.0,      -1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11,
                                 1.0 / 13, -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21, -1.0 / 23};
    double z = t * t;
    double p = kTerms[11];
    for (int n = 10; n >= 0; --n)
        p = kTerms[n] + z * p;
    return 4.0 * (t * p);
}

// atan(n / d) for 0 <= n, d, not both zero.
double atanRatio(double n, double d) {
    if (n <= d) return atanUnit(n / d);
    return (kHalfPi - atanUnit(d / n)) + kHalfPiLo;
}

}  // namespace

void detSinCos(float x, float& sine, float& cosine) {
    if (!std::isfinite(x)) {
        sine = cosine = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    if (x == 0) {  // keeps the sign of zero
        sine = x;
        cosine = 1.f;
        return;
    }
    Reduced red = reduce(x);
    double s = sinKernel(red.r), c = cosKernel(red.r);
    switch (red.quadrant) {
        case 0:
            sine = static_cast<float>(s), cosine = static_cast<float>(c);
            break;
        case 1:
            sine = static_cast<float>(c), cosine = static_cast<float>(-s);
            break;
        case 2:
            sine = static_cast<float>(-s), cosine = static_cast<float>(-c);
            break;
        default:
            sine = static_cast<float>(-c), cosine = static_cast<float>(s);
            break;
    }
}

float detSin(float x) {
    float s = 0, c = 0;
    detSinCos(x, s, c);
    return s;
}

float detCos(float x) {
    float s = 0, c = 0;
    detSinCos(x, s, c);
    return c;
}

float detAtan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    bool left = std::signbit(x);
    double a;
    if (std::isinf(x) && std::isinf(y)) {
        a = left ? 3 * kPi / 4 : kPi / 4;
    } else if (y == 0 || std::isinf(x)) {
        a = left ? kPi : 0.0;
    } else if (std::isinf(y) || x == 0) {
        a = kHalfPi;
    } else {
        double t = atanRatio(std::fabs(double(y)), std::fabs(double(x)));
        a = left ? (kPi - t) + kPiLo : t;
    }
    auto result = static_cast<float>(a);
    return std::signbit(y) ? -result : result;
}

float detAsin(float x) {
    if (std::isnan(x) || std::fabs(x) > 1.f) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0) return x;
    double s = std::fabs(double(x));
    // (1 - s) and (1 + s) are exact for a float s.
    double c = std::sqrt((1.0 - s) * (1.0 + s));
    auto result = static_cast<float>(c == 0 ? kHalfPi : atanRatio(s, c));
    return x < 0 ? -result : result;
}

float detHypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<float>::infinity();
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    // A float's square is exact in double and cannot overflow there.
    double xd = x, yd = y;
    return static_cast<float>(std::sqrt(xd * xd + yd * yd));
}

}  // namespace tvk
