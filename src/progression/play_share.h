#pragma once
// The material holder on every car template: body, spoiler and window materials. The body's
// "_DiffuseColor" is the car's factory paint.
//
// The materials are the renderer's own: each listed renderer draws with the holder's material,
// so painting `bodyMaterial` repaints every body panel of the car. Every copy of one car template
// shares the template's three materials, as one material asset would: the paint chosen on the
// garage's display car is what the race copy of that car wears (race setup never repaints it).
// Different cars never share a material.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace apex {

// A material that copies of the holder share instead of copying.
struct SharedMaterial {
    std::shared_ptr<Material> material;
    SharedMaterial() = default;
    SharedMaterial(std::shared_ptr<Material> m) : material(std::move(m)) {}  // NOLINT: implicit on purpose
    Material* operator->() const { return material.get(); }
    explicit operator bool() const { return material != nullptr; }
};
template <>
struct FieldTraits<SharedMaterial> {
    static void Read(SharedMaterial& v, const Json& j, ReadContext& ctx) {
        FieldTraits<std::shared_ptr<Material>>::Read(v.material, j, ctx);
    }
    static std::string Show(const SharedMaterial& v) {
        return FieldTraits<std::shared_ptr<Material>>::Show(v.material);
    }
    static void Copy(SharedMaterial& d, const SharedMaterial& s, const RemapContext&) { d = s; }
    static const char* Name() { return "material"; }
};

class PlayShare : public Component {
    APEX_COMPONENT(PlayShare)
public:
    SharedMaterial bodyMaterial;
    SharedMaterial spoilerMaterial;
    SharedMaterial chechuangMaterial;  // windows
    // The renderers that draw with each material.
    std::vector<Ref<MeshRenderer>> bodyRenderers, spoilerRenderers, windowRenderers;
    float f = 0;

    void Fields(FieldVisitor& v) override {
        v("bodyMaterial", bodyMaterial);
        v("spoilerMaterial", spoilerMaterial);
        v("chechuangMaterial", chechuangMaterial);
        v("bodyRenderers", bodyRenderers);
        v("spoilerRenderers", spoilerRenderers);
        v("windowRenderers", windowRenderers);
    }
    void Awake() override { BindRenderers(); }

    // Points the listed renderers at this holder's materials (a renderer listed while that
    // material is absent keeps its own).
    void BindRenderers();
    // The factory paint: the body's "_DiffuseColor", white when there is no body material.
    Color BodyColor() const;
    // Paints "_DiffuseColor" of the body and spoiler materials, each only if present.
    void Paint(const Color& c);
    // Reflection cube map of the window and body materials, each only if present.
    void SetCubeMap(const std::shared_ptr<CubeMap>& cubemap);
};

}  // namespace apex
