/*
 * Stores keys in time order and turns a time into a value with a cubic Hermite segment between the
 * two neighbouring keys. The constructor and AddKey keep the order that the binary search in
 * Evaluate relies on, and the factory functions build two-key curves through that constructor.
 * Read checks a JSON array key by key and replaces the target only once the whole array has
 * passed. Show writes each key with all four numbers, whichever form it was authored in.
 */
#include "platform/ui/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/core/json_private.h"

namespace apex {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys that share a time keep the order they were given in; that order decides
    // which side of a jump each one is on.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(Keyframe k) {
    // upper_bound puts the new key after those with the same time, which matches the constructor's
    // stable sort.
    auto it =
        std::upper_bound(keys_.begin(), keys_.end(), k.time, [](float t, const Keyframe& e) { return t < e.time; });
    keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.f;
    if (keys_.size() == 1 || t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // With keys at 0, 1, 1 and 2, t = 1 finds the key at 2, so k0 is the second key at 1 and the
    // curve takes the later value at a jump.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& e) { return x < e.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // An infinite tangent is a step: hold the left key.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    // Tangents are in value per unit of time, hence the factor dt beside them. Keys (0, 0) and (2,
    // 10) with flat tangents at t = 0.5 give s = 0.25, h01 = 0.15625 and a value of 1.5625.
    const float s = (t - k0.time) / dt, s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the chord's slope the cubic becomes a straight line. Equal times
    // get slope 0 instead of a division by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}
AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void FieldTraits<AnimationCurve>::Read(AnimationCurve& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (!j.is_array()) throw FieldError("expected an array of keys, got " + jsonv::Kind(j));
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        const JsonNode& e = j[i];
        std::string where = "key [";
        where += std::to_string(i);
        where += "]: ";
        // Tangents left out stay at 0, so a [time, value] key is flat where the curve passes
        // through it.
        Keyframe k;
        if (e.is_array()) {
            if (e.size() != 2 && e.size() != 4)
                throw FieldError(where + "expected [time, value] or [time, value, in, out]");
            for (auto& x : e)
                if (!x.is_number()) throw FieldError(where + "expected numbers");
            k.time = e[0].get<float>();
            k.value = e[1].get<float>();
            if (e.size() == 4) {
                k.inTangent = e[2].get<float>();
                k.outTangent = e[3].get<float>();
            }
        } else if (e.is_object()) {
            for (auto& [name, x] : e.items()) {
                if (!x.is_number()) throw FieldError(where + "\"" + name + "\" must be a number");
                if (name == "time")
                    k.time = x.get<float>();
                else if (name == "value")
                    k.value = x.get<float>();
                else if (name == "inTangent")
                    k.inTangent = x.get<float>();
                else if (name == "outTangent")
                    k.outTangent = x.get<float>();
                else
                    throw FieldError(where + "unknown field \"" + name + "\"");
            }
            if (!e.contains("time") || !e.contains("value")) throw FieldError(where + "needs \"time\" and \"value\"");
        } else {
            throw FieldError(where + "expected an array or object, got " + jsonv::Kind(e));
        }
        // Equal times pass, which lets a file author a jump. Going backwards is refused here
        // because the constructor would quietly sort the keys.
        if (!keys.empty() && k.time < keys.back().time) throw FieldError(where + "times must ascend");
        keys.push_back(k);
    }
    v = AnimationCurve(std::move(keys));
}

std::string FieldTraits<AnimationCurve>::Show(const AnimationCurve& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.keys().size(); ++i) {
        const Keyframe& k = v.keys()[i];
        if (i) s += ", ";
        s += '[';
        for (float x : {k.time, k.value, k.inTangent, k.outTangent}) {
            if (s.back() != '[') s += ", ";
            s += ShowFloat(x);
        }
        s += ']';
    }
    return s + "]";
}

}  // namespace apex
