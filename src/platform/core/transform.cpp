/*
 * Stores a pose relative to the parent and works out the world pose only when it is read. The
 * local setters end in MarkDirty, which stamps the change and marks the subtree stale; the next
 * world read calls Place, which asks the parent first and so refreshes the chain from the top
 * down. World-space setters convert through the parent and then use the local ones.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace apex {

namespace {
// Shared by all transforms, so a later change anywhere has a larger stamp than every earlier one.
uint64_t gStamp = 1;  // transforms live on the main thread
}

void Transform::MarkDirty() {
    stamp_ = ++gStamp;
    Invalidate();
}

// A dirty transform's whole subtree is dirty already: only a clean parent cleans a child.
void Transform::Invalidate() {
    if (dirty_) return;
    dirty_ = true;
    for (auto& c : owner_->children_) c->transform_.Invalidate();
}

// The newest stamp on the way up: 5 here, 9 on the parent and 7 above gives 9, and a new change to
// any of them gives more. Returns 0 when `top` is this transform.
uint64_t Transform::VersionBelow(const Transform* top) const {
    uint64_t v = 0;
    for (const Transform* t = this; t && t != top; t = t->parent()) v = std::max(v, t->stamp_);
    return v;
}

void Transform::Place() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (Transform* p = parent()) {
        world_ = p->localToWorldMatrix() * local;
        // Kept beside the matrix, whose axes also carry scale; normalising stops rounding errors
        // from growing down the chain.
        worldRotation_ = (p->rotation() * localRotation_).normalized();
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseStale_ = true;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

// Multiplies scales axis by axis and ignores rotation, so under a turned, unevenly scaled parent
// it differs from the scale in the world matrix.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(Vector3 p) {
    Transform* par = parent();
    SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(Quaternion q) {
    Transform* par = parent();
    SetLocalRotation(par ? par->rotation().inverse() * q : q);
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    const Matrix4x4& world = localToWorldMatrix();
    if (inverseStale_) {
        worldInverse_ = world.inverse();
        inverseStale_ = false;
    }
    return worldInverse_;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }

void Transform::Translate(Vector3 d, Space space) {
    // Turns the offset without scaling it, so its length stays in world units.
    if (space == Space::Self) d = TransformDirection(d);
    SetPosition(position() + d);
}
void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}
void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays.
    if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }
void Transform::SetParent(Transform* p, bool stays) { owner_->SetParent(p ? p->owner_ : nullptr, stays); }
int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }
Transform* Transform::GetChild(int i) const {
    GameObject* c = owner_->GetChild(i);
    return c ? &c->transform_ : nullptr;
}
Transform* Transform::Find(const char* path) const {
    GameObject* c = owner_->Find(path);
    return c ? &c->transform_ : nullptr;
}
int Transform::GetSiblingIndex() const { return owner_->GetSiblingIndex(); }
void Transform::SetSiblingIndex(int i) { owner_->SetSiblingIndex(i); }
void Transform::SetAsLastSibling() { owner_->SetSiblingIndex(1 << 30); }
Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}
// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

}  // namespace apex
