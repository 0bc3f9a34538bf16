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

}  // namespace apex
