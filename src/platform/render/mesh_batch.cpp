/*
 * Merges the opaque, unmirrored mesh parts below an object into shared meshes, one for each group
 * of two or more parts with matching materials and the same shadow setting. RefreshAll calls
 * Refresh on the enabled batches, which compares the members with what was saved at the last build
 * and runs Build when something differs. Build first gives the old parts back through Release,
 * then collects members, groups them and writes each group into a reused or new renderer on the
 * output object. A member refers to its merged draw by index into draws_, so the index holds only
 * until the next build.
 */
#include "platform/render/mesh_batch.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace apex {

// Marks the object holding a batch's merged renderers, so a copy of a built tree can tell the
// copied one (which its own batch replaces) from parts.
class MeshBatchOutput : public Component {
    APEX_COMPONENT(MeshBatchOutput)
};

namespace {

// "_DiffuseColor" wins over "_Color"; a material with neither counts as white, since GetColor
// returns white for an absent name.
Color Diffuse(const Material& m) {
    return m.HasColor("_DiffuseColor") ? m.GetColor("_DiffuseColor") : m.GetColor("_Color");
}
// The margin forgives rounding only: an alpha of 254/255, about 0.996, already counts as blended.
bool Opaque(const Material& m) { return Diffuse(m).a >= 0.999f; }

// Everything but the diffuse colour draws alike.
bool SameButDiffuse(const Material& a, const Material& b) {
    if (a.shader() != b.shader() || a.floats() != b.floats() || a.cubeMaps() != b.cubeMaps()) return false;
    // Equal sizes let the loop below step both maps together without running past the end of the
    // second. The maps are sorted by name, so equal sets line up pair by pair. Textures compare by
    // pointer, so two objects with the same pixels still differ.
    if (a.textures().size() != b.textures().size()) return false;
    for (auto ia = a.textures().begin(), ib = b.textures().begin(); ia != a.textures().end(); ++ia, ++ib)
        if (ia->first != ib->first || ia->second.texture != ib->second.texture ||
            ia->second.offset != ib->second.offset || ia->second.scale != ib->second.scale)
            return false;
    auto others = [](const Material& m) {
        auto c = m.colors();
        c.erase("_DiffuseColor");
        c.erase("_Color");
        return c;
    };
    return others(a) == others(b);
}

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Only the sign matters to Build: a scale of (-1, 1, 1) gives -1, which means mirrored, and a zero
// scale on one axis gives 0, which means there is no inverse for the normals.
float Determinant3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

}  // namespace

void MeshBatch::Fields(FieldVisitor& v) { v("dynamicParts", dynamicParts); }

namespace {
// Holds plain pointers and owns nothing, so a batch must take itself out before it goes away;
// OnDisable and OnDestroy both do.
std::vector<MeshBatch*>& Enabled() {
    static std::vector<MeshBatch*> all;
    return all;
}
}  // namespace

void MeshBatch::OnEnable() {
    dirty_ = true;
    Enabled().push_back(this);
}

void MeshBatch::OnDisable() {
    std::erase(Enabled(), this);
    // The parts go back to drawing themselves before the merged renderers are switched off. The
    // entries in draws_ stay, so the next build can fill them again.
    Release();
    for (auto& d : draws_)
        if (MeshRenderer* r = d.renderer.get()) r->SetEnabled(false);
    dirty_ = true;
}

void MeshBatch::OnDestroy() {
    std::erase(Enabled(), this);
    Release();
    if (GameObject* out = output_.get()) Destroy(out);
    output_.Reset();
    draws_.clear();
}

void MeshBatch::RefreshAll() {
    // By index: a build adds renderers and objects, never batches, but stays safe if one did.
    auto& all = Enabled();
    for (size_t i = 0; i < all.size(); ++i) all[i]->Refresh();
}

size_t MeshBatch::drawCount() const {
    return static_cast<size_t>(std::count_if(draws_.begin(), draws_.end(), [](const Draw& d) {
        MeshRenderer* r = d.renderer.get();
        return r && r->enabled() && r->mesh;
    }));
}

size_t MeshBatch::batchedCount() const {
    return static_cast<size_t>(std::count_if(members_.begin(), members_.end(),
                                             [](const Member& m) { return m.draw >= 0 && m.renderer.get(); }));
}

// Saves local poses from the part upwards and stops before this object, so moving the whole tree
// changes nothing here. A renderer on this object itself gets an empty chain.
bool MeshBatch::ReadChain(const MeshRenderer& r, Member& m) const {
    m.chain.clear();
    m.nodes.clear();
    const Transform* top = transform();
    for (const Transform* t = r.transform(); t != top; t = t->parent()) {
        if (!t) return false;  // no longer under this object
        m.chain.push_back({t->localPosition(), t->localRotation(), t->localScale()});
        m.nodes.push_back(t);
    }
    m.chainVersion = r.transform()->VersionBelow(top);
    return true;
}

// True when a local pose differs from the saved one or the chain has another length. A part saved
// with two nodes and then moved directly under this object ends the walk at i = 1, which is not 2,
// and counts as moved.
bool MeshBatch::Moved(Member& m) const {
    // Any set or reparenting along the chain shows in a newer stamp; only then are poses
    // compared. The kept nodes are read from the part up: a part taken from under an ancestor
    // shows a newer stamp before that ancestor, which may be gone since, would be read.
    bool newer = false;
    for (const Transform* t : m.nodes)
        if (t->stamp() > m.chainVersion) {
            newer = true;
            break;
        }
    if (!newer) return false;
    const Transform* top = transform();
    const uint64_t newest = m.renderer->transform()->VersionBelow(top);
    size_t i = 0;
    for (const Transform* t = m.renderer->transform(); t != top; t = t->parent(), ++i) {
        if (!t || i >= m.chain.size()) return true;
        const Pose& p = m.chain[i];
        if (!(t->localPosition() == p.position && t->localRotation() == p.rotation && t->localScale() == p.scale))
            return true;
    }
    if (i != m.chain.size()) return true;
    m.chainVersion = newest;  // set again to the same pose
    return false;
}

bool MeshBatch::Eligible(MeshRenderer& r) const {
    if (std::any_of(moving_.begin(), moving_.end(), [&](const Ref<MeshRenderer>& m) { return m.get() == &r; }))
        return false;
    const GameObject* top = gameObject();
    // The walk stops before this object, whose own MeshBatch would otherwise rule out every part.
    // Testing each ancestor makes one entry in dynamicParts exclude its whole subtree, and leaves
    // the parts of a nested batch to that batch.
    for (const GameObject* g = r.gameObject(); g && g != top; g = g->parent()) {
        if (g->GetComponent<MeshBatchOutput>() || g->GetComponent<MeshBatch>()) return false;  // a batch's own
        for (const Ref<Transform>& d : dynamicParts)
            if (d.get() == g->transform()) return false;
    }
    return true;
}

GameObject* MeshBatch::Output() {
    if (GameObject* out = output_.get()) return out;
    // These entries referred to renderers on the previous output object, which is gone.
    draws_.clear();
    GameObject* out = GameObject::Create(kOutputName, gameObject());
    out->layer = gameObject()->layer;
    out->tag = gameObject()->tag;
    out->AddComponent<MeshBatchOutput>();
    output_.Reset(out);
    return out;
}

// True when the part no longer matches what the merged draws were made from.
bool MeshBatch::Changed(Member& m) const {
    MeshRenderer* r = m.renderer.get();
    if (!r || r->isActiveAndEnabled() != m.visible) return true;
    if (m.draw < 0) return false;  // hidden or drawn by itself: nothing merged to go stale
    if (r->mesh.get() != m.mesh || m.mesh->version() != m.meshVersion || r->sharedMaterial.get() != m.material ||
        r->castShadows != m.castShadows)
        return true;
    if (m.material->revision() != m.materialRevision) {
        if (!draws_[static_cast<size_t>(m.draw)].direct) return true;
        m.materialRevision = m.material->revision();  // the draw uses this very material
    }
    return false;
}

void MeshBatch::Refresh() {
    if (!gameObject() || !isActiveAndEnabled()) return;
    bool rebuild = dirty_;
    for (size_t i = 0; i < draws_.size() && !rebuild; ++i)
        if (!draws_[i].renderer.get()) rebuild = true;
    // Moved runs for merged parts even once a rebuild is certain. Build saves fresh poses, so a
    // mover passed over here would be merged again at its new place. Changed can be skipped,
    // because its only result is the rebuild.
    for (Member& m : members_) {
        if (m.draw >= 0 && m.renderer.get() && Moved(m)) {
            // It moves against the rest: it draws itself from now on.
            moving_.push_back(m.renderer);
            rebuild = true;
        } else if (!rebuild && Changed(m)) {
            rebuild = true;
        }
    }
    if (rebuild) Build();
}

void MeshBatch::Release() {
    for (Member& m : members_)
        if (MeshRenderer* r = m.renderer.get(); r && m.draw >= 0) r->SetBatched(false);
    members_.clear();
}

void MeshBatch::Build() {
    // Comes first because it clears the batched flag through the old member list; a part that is
    // not merged again would otherwise stay out of the frame.
    Release();
    dirty_ = false;
    ++builds_;
    GameObject* top = gameObject();
    // A copy of a built tree carries the merged renderers it was copied with; this batch makes its own.
    for (auto& ch : top->children())
        if (ch.get() != output_.get() && ch->GetComponent<MeshBatchOutput>() && ch->activeSelf()) {
            // Switched off as well as destroyed, so the activeSelf test above passes it over if it
            // is still a child at the next build.
            ch->SetActive(false);
            Destroy(ch.get());
        }

    draws_.erase(std::remove_if(draws_.begin(), draws_.end(), [](const Draw& d) { return !d.renderer.get(); }),
                 draws_.end());

    std::vector<MeshRenderer*> all;
    top->GetComponentsInChildren<MeshRenderer>(all, true);
    struct Part {
        size_t member;
        Matrix4x4 toTop;
    };
    struct Group {
        std::vector<Part> parts;
        Material* rep = nullptr;
        std::shared_ptr<Material> shared;
        bool shadows = false;
    };
    std::vector<Group> groups;
    for (MeshRenderer* r : all) {
        if (!Eligible(*r)) continue;
        Member m;
        m.renderer.Reset(r);
        if (!ReadChain(*r, m)) continue;
        m.visible = r->isActiveAndEnabled();
        // An index, not a pointer: members_ may move its elements as it grows.
        const size_t index = members_.size();
        // Hidden and unmergeable parts are kept too, with draw at -1, so that Changed notices when
        // one is shown or hidden.
        members_.push_back(std::move(m));
        if (!members_.back().visible || !r->mesh || r->mesh->indices.empty()) continue;
        // Creates the material when there is none, so the merging below can dereference
        // sharedMaterial without a test.
        Material* mat = r->material();
        if (!Opaque(*mat)) continue;  // blended parts keep their own draw order
        Matrix4x4 toTop;
        // The chain starts at the part, so it is read backwards to put the outermost parent
        // leftmost: parent * part.
        for (auto it = members_.back().chain.rbegin(); it != members_.back().chain.rend(); ++it)
            toTop = toTop * Matrix4x4::TRS(it->position, it->rotation, it->scale);
        if (Determinant3(toTop) <= 0) continue;  // mirrored parts would turn inside out
        // Shadow casting is one flag per renderer, so parts that differ in it cannot share a draw.
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
            return x.shadows == r->castShadows && SameButDiffuse(*x.rep, *mat);
        });
        if (g == groups.end()) {
            groups.push_back({{}, mat, r->sharedMaterial, r->castShadows});
            g = groups.end() - 1;
        }
        g->parts.push_back({index, toTop});
    }

    GameObject* out = nullptr;
    size_t used = 0;
    for (Group& g : groups) {
        if (g.parts.size() < 2) continue;  // nothing to save
        // direct means that all parts hold the same material object, which can then be used as it
        // is. fold means that diffuse colours differ, as with one red and one blue part, and must
        // move into the vertices.
        bool direct = true, fold = false;
        for (const Part& p : g.parts) {
            const MeshRenderer* r = members_[p.member].renderer.get();
            direct = direct && r->sharedMaterial.get() == g.rep;
            fold = fold || Diffuse(*r->sharedMaterial) != Diffuse(*g.rep);
        }
        // If a single part needs vertex colours, the whole merged mesh needs one per position, so
        // parts without their own are filled with white.
        bool colors = fold;
        for (const Part& p : g.parts) {
            const Mesh& pm = *members_[p.member].renderer->mesh;
            colors = colors || (!pm.colors.empty() && pm.colors.size() == pm.positions.size());
        }
        auto mesh = std::make_shared<Mesh>();
        for (const Part& p : g.parts) {
            Member& m = members_[p.member];
            MeshRenderer* r = m.renderer.get();
            const Mesh& pm = *r->mesh;
            // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2,
            // 1, 1), a normal along (1, 1, 0) turns to (0.5, 1, 0).
            const Matrix4x4 normalMat = p.toTop.inverse().transpose();
            const bool own = pm.colors.size() == pm.positions.size();
            const Color tint = fold ? Diffuse(*r->sharedMaterial) : Color::white();
            // Indices shift by the vertices already written: after a part with 24 vertices, index
            // 0 of the next becomes 24.
            const auto base = static_cast<uint32_t>(mesh->positions.size());
            for (size_t i = 0; i < pm.positions.size(); ++i) {
                mesh->positions.push_back(p.toTop.MultiplyPoint3x4(pm.positions[i]));
                mesh->normals.push_back(
                    normalMat.MultiplyVector(i < pm.normals.size() ? pm.normals[i] : Vector3::up()));
                mesh->uvs.push_back(i < pm.uvs.size() ? pm.uvs[i] : Vector2{});
                if (colors)
                    mesh->colors.push_back(fold ? Times(own ? pm.colors[i] : Color::white(), tint)
                                                : (own ? pm.colors[i] : Color::white()));
            }
            for (uint32_t idx : pm.indices) mesh->indices.push_back(base + idx);
            // What Changed compares against from now on.
            m.mesh = r->mesh.get();
            m.meshVersion = pm.version();
            m.material = r->sharedMaterial.get();
            m.materialRevision = m.material->revision();
            m.castShadows = r->castShadows;
            m.draw = static_cast<int>(used);
            r->SetBatched(true);
        }
        mesh->description = "merged from " + std::to_string(g.parts.size()) + " parts";
        // Must run before the size test below, since creating a new output object empties draws_.
        if (!out) out = Output();
        if (used == draws_.size()) draws_.push_back({out->AddComponent<MeshRenderer>(), false});
        Draw& d = draws_[used++];
        d.direct = direct;
        MeshRenderer* dr = d.renderer.get();
        dr->mesh = std::move(mesh);
        if (direct) {
            dr->sharedMaterial = g.shared;
        } else {
            // A private copy, so changing its colour leaves the parts' material alone. Later edits
            // to the parts' materials reach it through a rebuild.
            dr->sharedMaterial = std::make_shared<Material>(*g.rep);
            // White, because the vertices already carry the diffuse colour and would be tinted
            // twice.
            if (fold) dr->sharedMaterial->SetColor("_DiffuseColor", {1, 1, 1, Diffuse(*g.rep).a});
        }
        dr->castShadows = g.shadows;
        // A reused renderer may have been switched off by OnDisable or by an earlier build that
        // needed fewer draws.
        dr->SetEnabled(true);
    }
    for (size_t i = used; i < draws_.size(); ++i)
        if (MeshRenderer* r = draws_[i].renderer.get()) {
            // Spare renderers stay for later builds but let go of their merged mesh.
            r->SetEnabled(false);
            r->mesh.reset();
        }
}

}  // namespace apex
