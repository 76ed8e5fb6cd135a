#pragma once

#include <cstdint>
#include <deque>

namespace tvk {

// The game's random draws. An integer draw never returns its upper bound (0 to n - 1 for
// n entries); a float draw may return either bound.
class Random {
  public:
    virtual ~Random() = default;
    virtual void seed(uint64_t seed) = 0;
    // In [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    virtual int range(int minInclusive, int maxExclusive) = 0;
    // In [min, max], both ends included; min == max gives that value.
    virtual float range(float min, float max) = 0;
};

// PCG32 with our own bounded and float mappings: the standard distributions differ
// between standard libraries, and a seeded headless run must replay the same anywhere.
class SeededRandom : public Random {
  public:
    explicit SeededRandom(uint64_t seed = 0) { this->seed(seed); }

    void seed(uint64_t seed) override;
    int range(int minInclusive, int maxExclusive) override;
    float range(float min, float max) override;

    uint32_t next();
    // Uniform in [0, bound) without modulo bias; 0 when bound is 0.
    uint32_t below(uint32_t bound);

  private:
    uint64_t state_ = 0;
};

// A fresh 64-bit value from the operating system's entropy source, different at every call
// and in every process: what seeds a launch that was given no seed of its own.
uint64_t entropySeed();

// Test fake: returns queued values in order, one queue per kind, then falls back to a
// seeded draw. Queued values are returned as given, even outside the asked bounds, so a
// test can script any answer.
class ScriptedRandom : public Random {
  public:
    explicit ScriptedRandom(uint64_t seed = 0) : fallback_(seed) {}

    void pushInt(int value) { ints_.push_back(value); }
    void pushFloat(float value) { floats_.push_back(value); }

    void seed(uint64_t seed) override { fallback_.seed(seed); }
    int range(int minInclusive, int maxExclusive) override;
    float range(float min, float max) override;

    // How many draws were asked for, scripted or not: lets a test see that a value was
    // drawn at the right moment and not in advance.
    int intDraws() const { return intDraws_; }
    int floatDraws() const { return floatDraws_; }

  private:
    SeededRandom fallback_;
    std::deque<int> ints_;
    std::deque<float> floats_;
    int intDraws_ = 0;
    int floatDraws_ = 0;
};

}  // namespace tvk
