#pragma once
#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace apex {

class GameObject;

enum class Space { World, Self };

// Position, rotation and scale of a GameObject relative to its parent. The hierarchy itself is
// held by GameObject; the Transform reads it through its owner.
class Transform : public Object {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    // Worked out from the quaternion, so the angles read back can differ from those set while
    // meaning the same rotation.
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const {
        const Matrix4x4& m = localToWorldMatrix();
        return {m.m[12], m.m[13], m.m[14]};
    }
    Quaternion rotation() const {
        localToWorldMatrix();
        return worldRotation_;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    // Inline: asked for all the time, and made again only after a change.
    const Matrix4x4& localToWorldMatrix() const {
        if (dirty_) Place();
        return world_;
    }
    const Matrix4x4& worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

    // In Self space the step follows the object's own axes but its length stays in world units,
    // since scale is not applied.
    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 euler, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 target, Vector3 up = Vector3::up());

    // Hierarchy, forwarded to the owner.
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int i) const;
    Transform* Find(const char* path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;

    // Grows on every change to this transform or an ancestor; physics uses it to spot teleports.
    uint64_t version() const { return VersionBelow(nullptr); }
    // The same, counting only the ancestors below `top` (a set or a move to another parent).
    uint64_t VersionBelow(const Transform* top) const;
    // When this transform itself last changed (a set, or a move to another parent).
    uint64_t stamp() const { return stamp_; }

private:
    friend class GameObject;
    void MarkDirty();
    void Invalidate();
    void Place() const;  // world_ and worldRotation_ from the local pose and the parent

    GameObject* owner_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4x4 world_{};
    mutable Quaternion worldRotation_{};
    mutable bool dirty_ = true;
    // The inverse of world_, made when first asked for after world_ changed (children placed in
    // world space ask their parent for it, several a step for a car's wheels).
    mutable Matrix4x4 worldInverse_{};
    mutable bool inverseStale_ = true;
    uint64_t stamp_ = 1;  // when this transform itself last changed
};

}  // namespace apex
