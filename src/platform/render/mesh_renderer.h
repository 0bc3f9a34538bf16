#pragma once
// Draws a mesh with a material at the object's transform.
// Scene fields: "mesh" (a procedural mesh object, see mesh.h), "material" (see material.h),
// "castShadows" (drawn into the sun's shadow map).
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace apex {

class MeshRenderer : public Component {
    APEX_COMPONENT(MeshRenderer)
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> sharedMaterial;
    bool castShadows = true;
    // A lighter stand-in drawn while the renderer's bounds are farther than `farDistance` from
    // the camera (none when null or the distance is 0). It should cover the same ground.
    std::shared_ptr<Mesh> farMesh;
    float farDistance = 0;
    // The mesh to draw seen from `eye`, with `bounds` this renderer's worldBounds().
    const Mesh* MeshSeenFrom(Vector3 eye, const Bounds& bounds) const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // This renderer's material, created (Standard, white) on first use.
    Material* material();
    Bounds worldBounds() const;  // axis-aligned, from the mesh bounds and the transform

    // The enabled renderers the frame draws one by one (those a MeshBatch draws are left out).
    static const std::vector<MeshRenderer*>& enabledRenderers();

    // Set by a MeshBatch while it draws this renderer's mesh inside a merged one: the renderer
    // stays enabled, keeps its mesh and material, and is drawn by the batch instead.
    bool batched() const { return batched_; }
    void SetBatched(bool on);

private:
    bool batched_ = false;
    // worldBounds() until the transform or the mesh changes (mesh versions are unique across
    // meshes, so a new mesh is a new version): most of a scene never moves.
    mutable Bounds worldBounds_;
    mutable uint64_t boundsMeshVersion_ = 0, boundsTransformVersion_ = 0;
    mutable size_t boundsCount_ = 0;
};

// The scene's sun: a directional light along the object's forward, plus the ambient term.
// Scene fields: "color", "intensity", "ambientColor", "shadows" (a shadow map around the view).
class Light : public Component {
    APEX_COMPONENT(Light)
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    Color ambientColor{0.35f, 0.37f, 0.42f, 1};
    bool shadows = true;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The enabled light drawn this frame (the first one enabled); null when none.
    static Light* sun();
};

}  // namespace apex
