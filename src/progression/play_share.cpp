/*
 * Ties a car's materials to the renderers that draw with them, and changes their paint and
 * reflections. Renderers receive the material object itself, so later changes through Paint or
 * SetCubeMap need no new binding.
 */
#include "progression/play_share.h"

namespace apex {

namespace {
void Bind(const std::vector<Ref<MeshRenderer>>& renderers, const SharedMaterial& m) {
    if (!m) return;
    // A reference that yields no renderer is skipped, and the rest are still bound.
    for (const auto& r : renderers)
        if (MeshRenderer* mr = r.get()) mr->sharedMaterial = m.material;
}
}  // namespace

void PlayShare::BindRenderers() {
    Bind(bodyRenderers, bodyMaterial);
    Bind(spoilerRenderers, spoilerMaterial);
    Bind(windowRenderers, chechuangMaterial);
}

Color PlayShare::BodyColor() const { return bodyMaterial ? bodyMaterial->GetColor("_DiffuseColor") : Color::white(); }

void PlayShare::Paint(const Color& c) {
    if (bodyMaterial) bodyMaterial->SetColor("_DiffuseColor", c);
    if (spoilerMaterial) spoilerMaterial->SetColor("_DiffuseColor", c);
}

void PlayShare::SetCubeMap(const std::shared_ptr<CubeMap>& cubemap) {
    if (chechuangMaterial) chechuangMaterial->SetCubeMap("_ReflectionMap", cubemap);
    if (bodyMaterial) bodyMaterial->SetCubeMap("_ReflectionMap", cubemap);
}

}  // namespace apex
