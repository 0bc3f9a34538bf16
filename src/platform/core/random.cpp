#include "platform/core/random.h"

#include <random>
#include <utility>

namespace apex {
namespace {
struct Gen {
    uint64_t seed = 1;
    std::mt19937_64 engine{1};
};
Gen& G() {
    static Gen g;
    return g;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    G().seed = seed;
    G().engine.seed(seed);
}
uint64_t Random::seed() { return G().seed; }
int Random::Int(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(G().engine);
}
float Random::Float(float lo, float hi) {
    if (lo == hi) return lo;
    if (lo > hi) std::swap(lo, hi);
    return lo + (hi - lo) * value();
}
float Random::value() {
    // 24 random bits give every float in [0, 1) evenly; 1 is reachable through rounding only.
    return static_cast<float>(G().engine() >> 40) / static_cast<float>(1 << 24);
}

}  // namespace apex
