/*
 * Draws numbers from two kinds of generator: Random shares one process-wide engine, while each
 * RandomStream advances its own 64-bit state. A draw moves its sequence on, so the order of calls
 * decides the results as much as the seed does.
 */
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
    // Equal bounds return without a draw and leave the sequence where it was.
    if (lo == hi) return lo;
    if (lo > hi) std::swap(lo, hi);
    return lo + (hi - lo) * value();
}
float Random::value() {
    // 24 random bits give every float in [0, 1) evenly; 1 is reachable through rounding only.
    return static_cast<float>(G().engine() >> 40) / static_cast<float>(1 << 24);
}

uint64_t RandomStream::Next() {
    // splitmix64: small, fast and well mixed.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
int RandomStream::Int(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Widening to 64 bits keeps the full int range from overflowing. For -2 to 3 the span is 6,
    // and a remainder of 5 gives 3.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(Next() % span));
}
float RandomStream::Float(float lo, float hi) {
    if (lo == hi) return lo;
    if (lo > hi) std::swap(lo, hi);
    return lo + (hi - lo) * (static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24));
}

}  // namespace apex
