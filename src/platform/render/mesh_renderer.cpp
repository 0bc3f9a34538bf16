/*
 * Keeps the lists of enabled renderers and lights that a frame is drawn from, and works out a
 * renderer's world box and which of its meshes to draw. Enabling, disabling and destroying a
 * component updates a static list for its type. SetBatched takes a renderer out of that list while
 * the component itself stays enabled.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace apex {
namespace {
template <class T>
std::vector<T*>& Live() {
    static std::vector<T*> v;
    return v;
}
template <class T>
void Add(T* p) {
    // Adding twice has no effect, so OnEnable and SetBatched need not know of each other.
    if (std::find(Live<T>().begin(), Live<T>().end(), p) == Live<T>().end()) Live<T>().push_back(p);
}
template <class T>
void Drop(T* p) {
    auto& v = Live<T>();
    // Keeps the order of the rest, which sun() relies on to return the light enabled earliest.
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

void MeshRenderer::Fields(FieldVisitor& v) {
    v("mesh", mesh);
    v("material", sharedMaterial);
    v("castShadows", castShadows);
}
void MeshRenderer::OnEnable() {
    // A batched renderer that is enabled again stays out until SetBatched(false) adds it.
    if (!batched_) Add(this);
}
void MeshRenderer::OnDisable() { Drop(this); }
void MeshRenderer::OnDestroy() { Drop(this); }

void MeshRenderer::SetBatched(bool on) {
    batched_ = on;
    if (on)
        Drop(this);
    else if (isActiveAndEnabled())
        Add(this);
}

Material* MeshRenderer::material() {
    if (!sharedMaterial) sharedMaterial = std::make_shared<Material>();
    return sharedMaterial.get();
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh || mesh->positions.empty()) return {transform()->position(), transform()->position()};
    if (boundsMeshVersion_ == mesh->version() && boundsCount_ == mesh->positions.size() &&
        boundsTransformVersion_ == transform()->version())
        return worldBounds_;
    Bounds lb = mesh->bounds();
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Bounds out{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    // The bits of i pick the corner: 5 is binary 101, so max x, min y, max z. All eight are
    // needed, since rotation can make any of them the outermost.
    for (int i = 0; i < 8; ++i) {
        Vector3 c{(i & 1) ? lb.max.x : lb.min.x, (i & 2) ? lb.max.y : lb.min.y, (i & 4) ? lb.max.z : lb.min.z};
        Vector3 w = m.MultiplyPoint3x4(c);
        for (int k = 0; k < 3; ++k) {
            out.min[k] = std::min(out.min[k], w[k]);
            out.max[k] = std::max(out.max[k], w[k]);
        }
    }
    worldBounds_ = out;
    boundsMeshVersion_ = mesh->version();
    boundsCount_ = mesh->positions.size();
    boundsTransformVersion_ = transform()->version();
    return out;
}

const Mesh* MeshRenderer::MeshSeenFrom(Vector3 eye, const Bounds& b) const {
    if (!farMesh || farDistance <= 0 || farMesh->indices.empty()) return mesh.get();
    float d2 = 0;  // from the eye to the nearest point of the box
    for (int k = 0; k < 3; ++k) {
        // Zero when the eye is within the box on this axis. For a box from 2 to 4, an eye at 7
        // gives 3 and an eye at 3 gives 0.
        const float e = std::max({b.min[k] - eye[k], 0.f, eye[k] - b.max[k]});
        d2 += e * e;
    }
    return d2 > farDistance * farDistance ? farMesh.get() : mesh.get();
}

const std::vector<MeshRenderer*>& MeshRenderer::enabledRenderers() { return Live<MeshRenderer>(); }

void Light::Fields(FieldVisitor& v) {
    v("color", color);
    v("intensity", intensity);
    v("ambientColor", ambientColor);
    v("shadows", shadows);
}
void Light::OnEnable() { Add(this); }
void Light::OnDisable() { Drop(this); }
void Light::OnDestroy() { Drop(this); }
Light* Light::sun() { return Live<Light>().empty() ? nullptr : Live<Light>().front(); }

}  // namespace apex
