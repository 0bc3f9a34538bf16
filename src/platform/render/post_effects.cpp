/*
 * Turns the settings of the screen-effect components into pass descriptions and checks shader
 * names as they are read. A Pass returns nothing unless its component is active and names the
 * shader that the class handles. Limits are applied to the pass only, so the component's fields
 * keep the values they were given.
 */
#include "platform/render/post_effects.h"

#include <algorithm>

namespace apex {

void FieldTraits<EffectShader>::Read(EffectShader& v, const Json& j, ReadContext& ctx) {
    // Read into a local first, so a rejected name leaves v as it was.
    std::string n;
    FieldTraits<std::string>::Read(n, j, ctx);
    if (!n.empty() && !PostEffect::IsKnownShader(n))
        throw FieldError("unknown effect shader \"" + n + "\" (RadialBlur, RadialBlur2, FocusBlur, or \"\" for none)");
    v.name = std::move(n);
}

bool PostEffect::IsKnownShader(const std::string& n) {
    return n == "RadialBlur" || n == "RadialBlur2" || n == "FocusBlur";
}

void RadialBlur::Fields(FieldVisitor& v) {
    v("SampleDist", SampleDist);
    v("SampleStrength", SampleStrength);
    v("shader", shader);
}
std::optional<PostEffectPass> RadialBlur::Pass() const {
    if (!isActiveAndEnabled() || shader != "RadialBlur" || SampleDist == 0 || SampleStrength == 0) return std::nullopt;
    PostEffectPass p;
    p.kind = PostEffectKind::RadialBlur;
    p.sampleDist = SampleDist;
    p.sampleStrength = SampleStrength;
    return p;
}

void RadialBlurEffect2::Fields(FieldVisitor& v) {
    v("blurFactor", blurFactor);
    v("lerpFactor", lerpFactor);
    v("downSampleFactor", downSampleFactor);
    v("blurCenter", blurCenter);
    v("shader", shader);
}
std::optional<PostEffectPass> RadialBlurEffect2::Pass() const {
    // Unlike RadialBlur there is no test for neutral settings: zero factors still produce a pass.
    if (!isActiveAndEnabled() || shader != "RadialBlur2") return std::nullopt;
    PostEffectPass p;
    p.kind = PostEffectKind::RadialBlur2;
    p.blurFactor = blurFactor;
    p.lerpFactor = lerpFactor;
    p.downSampleFactor = std::clamp(downSampleFactor, 1, 16);  // 0 or less would divide by zero
    p.blurCenter = blurCenter;
    return p;
}

void FocusedBlursPE::Fields(FieldVisitor& v) {
    v("Focus", Focus);
    v("Step", Step);
    v("Radius", Radius);
    v("NeighbourPixels", NeighbourPixels);
    v("shader", shader);
}
std::optional<PostEffectPass> FocusedBlursPE::Pass() const {
    if (!isActiveAndEnabled() || shader != "FocusBlur") return std::nullopt;
    PostEffectPass p;
    p.kind = PostEffectKind::FocusBlur;
    p.focus = Focus;
    p.step = Step;
    p.radius = Radius;
    // For example, -3 becomes 0 and 100 becomes 64.
    p.neighbourPixels = std::clamp(NeighbourPixels, 0, 64);  // bounds the shader loop
    return p;
}

}  // namespace apex
