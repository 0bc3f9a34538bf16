#pragma once
// Draws the rigid mesh renderers of this object's tree in as few draws as their materials allow.
// Parts whose materials are equal (or one shared material) share one merged mesh in this object's
// space; opaque parts whose materials differ only in the diffuse colour share one too, the colour
// moved into the vertices. The merged renderers live on a child object named "MeshBatch".
//
// The parts' renderers stay enabled and keep their meshes and materials; they are only left out
// of the frame while the batch draws them (MeshRenderer::batched). The batch is built when the
// first frame is collected for drawing and again whenever a part is shown, hidden, destroyed,
// given another mesh, material or shadow setting, or its material is edited; a merged draw that
// uses one shared material as it is (a car's paint) shows edits of that material with no rebuild.
// A part that moves relative to this object leaves the batch for good and draws itself. Nothing
// is checked while no frame is drawn (a headless run).
//
// Scene fields: "dynamicParts" (subtrees left to draw themselves: what the game moves or toggles
// often, so the batch is not rebuilt for it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace apex {

class MeshBatch : public Component {
    APEX_COMPONENT(MeshBatch)
public:
    std::vector<Ref<Transform>> dynamicParts;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Rebuilds now when anything the merged draws were made from changed.
    void Refresh();
    // Refreshes every enabled batch; the renderer calls it before it collects a frame.
    static void RefreshAll();

    size_t drawCount() const;                    // merged draws in use
    size_t batchedCount() const;                 // renderers drawn through the batch now
    uint64_t builds() const { return builds_; }  // how often the batch was built
    static constexpr const char* kOutputName = "MeshBatch";

private:
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        bool operator==(const Pose&) const = default;
    };
    struct Member {
        Ref<MeshRenderer> renderer;
        const Mesh* mesh = nullptr;
        uint64_t meshVersion = 0;
        const Material* material = nullptr;
        uint64_t materialRevision = 0;
        bool castShadows = false;
        bool visible = false;
        std::vector<Pose> chain;              // the part's own pose, then its parents' up to this object
        std::vector<const Transform*> nodes;  // the transforms of `chain`, in its order
        uint64_t chainVersion = 0;            // the chain's VersionBelow this object when it last matched
        int draw = -1;                        // merged draw it is in; -1 when drawn by itself or hidden
    };
    struct Draw {
        Ref<MeshRenderer> renderer;  // on the output object
        bool direct = false;         // draws with its parts' one shared material as it is
    };

    void Build();
    void Release();
    bool Changed(Member& m) const;
    bool Moved(Member& m) const;
    bool ReadChain(const MeshRenderer& r, Member& m) const;
    bool Eligible(MeshRenderer& r) const;
    GameObject* Output();

    std::vector<Member> members_;
    std::vector<Draw> draws_;
    std::vector<Ref<MeshRenderer>> moving_;  // left the batch for good
    Ref<GameObject> output_;
    bool dirty_ = true;
    uint64_t builds_ = 0;
};

}  // namespace apex
