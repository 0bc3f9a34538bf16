#pragma once
#include <cstdint>

namespace apex {

// The one generator of the game; headless runs are deterministic for a seed.
class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t seed();
    static int Int(int minInclusive, int maxInclusive);
    static float Float(float min, float max);  // min..max
    static float value();                      // 0..1
};

// A generator of its own, for a service whose draws must not shift the game's sequence (or be
// shifted by it): same seed, same draws.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    int Int(int minInclusive, int maxInclusive);
    float Float(float min, float max);

private:
    uint64_t state_;
};

}  // namespace apex
