#pragma once
// Keyframed curve with Hermite segments; outside its keys it holds the first or last value.
#include <vector>

#include "platform/core/reflection.h"

namespace apex {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);  // keys sorted by time

    float Evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }
    void AddKey(Keyframe k);  // keeps the keys sorted

    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

private:
    std::vector<Keyframe> keys_;
};

// Authored as an array of keys: [time, value], [time, value, inTangent, outTangent] or
// {"time":, "value":, "inTangent":, "outTangent":}, in ascending time.
template <>
struct FieldTraits<AnimationCurve> {
    static void Read(AnimationCurve& v, const Json& j, ReadContext& ctx);
    static std::string Show(const AnimationCurve& v);
    static void Copy(AnimationCurve& d, const AnimationCurve& s, const RemapContext&) { d = s; }
    static const char* Name() { return "curve"; }
};

}  // namespace apex
