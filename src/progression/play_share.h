#pragma once
// The material holder on every car template: body, spoiler and window materials. The body's
// "_DiffuseColor" is the car's factory paint.
//
// The materials are the renderer's own: each listed renderer draws with the holder's material,
// so painting `bodyMaterial` repaints every body panel of this car. Copies of a car get copies of
// the materials, so painting the display car never repaints the template or another copy.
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

class PlayShare : public Component {
    APEX_COMPONENT(PlayShare)
public:
    std::shared_ptr<Material> bodyMaterial;
    std::shared_ptr<Material> spoilerMaterial;
    std::shared_ptr<Material> chechuangMaterial;  // windows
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

    // Points the listed renderers at this holder's materials (a renderer listed without its
    // material present keeps its own).
    void BindRenderers();
    // The factory paint: the body's "_DiffuseColor", white when there is no body material.
    Color BodyColor() const;
    // Paints "_DiffuseColor" of the body and spoiler materials, each only if present.
    void Paint(const Color& c);
    // Reflection cube map of the window and body materials, each only if present.
    void SetCubeMap(const std::shared_ptr<CubeMap>& cubemap);
};

}  // namespace apex
