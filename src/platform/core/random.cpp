#include "platform/core/random.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace tvk {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;  // fixed stream; odd, as PCG needs
constexpr uint32_t kFloatBits = 24;                      // a float's mantissa
constexpr uint32_t kFloatMax = (1u << kFloatBits) - 1;
}  // namespace

void SeededRandom::seed(uint64_t seed) {
    state_ = 0;
    next();
    state_ += seed;
    next();
}

uint32_t SeededRandom::next() {
    uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint32_t SeededRandom::below(uint32_t bound) {
    if (bound == 0) return 0;
    // Reject the low remainder of 2^32 so that every residue is equally likely.
    uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        uint32_t r = next();
        if (r >= threshold) return r % bound;
    }
}

int SeededRandom::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span of two ints can exceed INT_MAX; it always fits in 32 unsigned bits.
    auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + below(span));
}

float SeededRandom::range(float min, float max) {
    // 24 bits mapped onto [0, 1] with both ends reachable, so both bounds can come out.
    uint32_t k = next() >> (32u - kFloatBits);
    if (k == 0) return min;
    if (k == kFloatMax) return max;
    double f = static_cast<double>(k) / kFloatMax;
    double lo = min;
    double hi = max;
    auto value = static_cast<float>(lo + (hi - lo) * f);
    // Rounding to float must not step outside the bounds.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

uint64_t entropySeed() {
    // getentropy asks the kernel (in the browser, the page's crypto.getRandomValues).
    uint64_t value = 0;
    if (getentropy(&value, sizeof value) == 0) return value;
    // A system without it still gives a launch of its own.
    try {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device();
    } catch (const std::exception&) {
        auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        return uint64_t(now) * kMultiplier ^ uint64_t(getpid());
    }
}

int ScriptedRandom::range(int minInclusive, int maxExclusive) {
    ++intDraws_;
    if (ints_.empty()) return fallback_.range(minInclusive, maxExclusive);
    int value = ints_.front();
    ints_.pop_front();
    return value;
}

float ScriptedRandom::range(float min, float max) {
    ++floatDraws_;
    if (floats_.empty()) return fallback_.range(min, max);
    float value = floats_.front();
    floats_.pop_front();
    return value;
}

}  // namespace tvk
