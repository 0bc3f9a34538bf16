#pragma once
// Screen effects on a camera's object; each hands the renderer one pass description per frame,
// or nothing, which leaves the frame unchanged (disabled, no shader, or neutral settings).
// "shader" names the built-in effect shader ("RadialBlur", "RadialBlur2", "FocusBlur"); an empty
// name, or another effect's shader, passes the frame through. Unknown names are load errors.
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace apex {

struct EffectShader {
    std::string name;
    EffectShader() = default;
    EffectShader(const char* n) : name(n) {}
    EffectShader(std::string n) : name(std::move(n)) {}
    bool operator==(const char* n) const { return name == n; }
};
template <>
struct FieldTraits<EffectShader> {
    static void Read(EffectShader& v, const Json& j, ReadContext& ctx);
    static std::string Show(const EffectShader& v) { return v.name; }
    static void Copy(EffectShader& d, const EffectShader& s, const RemapContext&) { d = s; }
    static const char* Name() { return "shader"; }
};

enum class PostEffectKind { RadialBlur, RadialBlur2, FocusBlur };

struct PostEffectPass {
    PostEffectKind kind = PostEffectKind::RadialBlur;
    float sampleDist = 0, sampleStrength = 0;  // RadialBlur
    float blurFactor = 0, lerpFactor = 0;      // RadialBlurEffect2
    int downSampleFactor = 1;
    Vector2 blurCenter{0.5f, 0.5f};
    Vector3 focus{0.5f, 0.5f, 1};  // FocusedBlursPE
    float step = 0, radius = 0;
    int neighbourPixels = 0;
};

class PostEffect : public Component {
public:
    EffectShader shader;
    virtual std::optional<PostEffectPass> Pass() const = 0;
    static bool IsKnownShader(const std::string& name);
};

// The boost blur: the frame blurred radially at a quarter size, then combined.
// Fields "SampleDist", "SampleStrength", "shader" (default "RadialBlur").
class RadialBlur : public PostEffect {
    APEX_COMPONENT(RadialBlur)
public:
    float SampleDist = 0.6f;
    float SampleStrength = 2;
    RadialBlur() { shader = "RadialBlur"; }
    void Fields(FieldVisitor& v) override;
    std::optional<PostEffectPass> Pass() const override;
};

// Downsampled radial blur around a centre (pass 0), blended over the frame (pass 1).
// Fields "blurFactor", "lerpFactor", "downSampleFactor", "blurCenter", "shader" (default "RadialBlur2").
class RadialBlurEffect2 : public PostEffect {
    APEX_COMPONENT(RadialBlurEffect2)
public:
    float blurFactor = 1;
    float lerpFactor = 0.5f;
    int downSampleFactor = 2;
    Vector2 blurCenter{0.5f, 0.5f};
    RadialBlurEffect2() { shader = "RadialBlur2"; }
    void Fields(FieldVisitor& v) override;
    std::optional<PostEffectPass> Pass() const override;
};

// Sharp around `Focus` (x, y in 0..1 of the screen, z strength), blurred further out.
// Fields "Focus", "Step", "Radius", "NeighbourPixels", "shader" (default "FocusBlur").
class FocusedBlursPE : public PostEffect {
    APEX_COMPONENT(FocusedBlursPE)
public:
    Vector3 Focus{0.5f, 0.5f, 1};
    float Step = 10;
    float Radius = 0.1f;
    int NeighbourPixels = 10;
    FocusedBlursPE() { shader = "FocusBlur"; }
    void Fields(FieldVisitor& v) override;
    std::optional<PostEffectPass> Pass() const override;
};

}  // namespace apex
