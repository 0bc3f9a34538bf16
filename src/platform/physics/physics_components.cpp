/*
 * Holds the component side of physics: it checks field values, describes collider geometry, and
 * collects the forces and velocities asked of a rigid body. Colliders report bad values through
 * Reject and describe themselves through Shape, which the physics world compares with what it last
 * built to decide whether to rebuild. Forces are not applied here: the Rigidbody methods add to
 * pending sums, which the world applies and clears at the start of the next step for non-kinematic
 * bodies. After the step the world writes the resulting velocities back, so velocity_ and
 * angularVelocity_ are shared by both sides.
 */
#include <typeinfo>

#include "platform/core/json_private.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace apex {

void FieldTraits<PhysicMaterial>::Read(PhysicMaterial& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (!j.is_object()) throw FieldError("expected {\"friction\": f, \"bounciness\": b}, got " + jsonv::Kind(j));
    // Filled apart from v, so an error part way leaves v as it was, and an omitted key takes
    // PhysicMaterial's default, not v's old value.
    PhysicMaterial m;
    for (auto& [k, val] : j.items()) {
        if (k != "friction" && k != "bounciness") throw FieldError("unknown material field \"" + k + "\"");
        if (!val.is_number()) throw FieldError("\"" + k + "\" expects a number, got " + jsonv::Kind(val));
        const float f = val.get<float>();
        // Friction has no upper limit but bounciness ends at 1: 1.5 is accepted for the first and
        // refused for the second.
        if (f < 0 || (k == "bounciness" && f > 1)) throw FieldError("\"" + k + "\" out of range: " + ShowFloat(f));
        (k == "friction" ? m.friction : m.bounciness) = f;
    }
    v = m;
}
std::string FieldTraits<PhysicMaterial>::Show(const PhysicMaterial& v) {
    return "{friction " + ShowFloat(v.friction) + ", bounciness " + ShowFloat(v.bounciness) + "}";
}

// --- colliders -----------------------------------------------------------------------------

void Collider::Reject(const char* field, const std::string& why) const { RejectField(*this, field, why); }

void BoxCollider::Validate() const {
    // The negated test also refuses NaN, for which every comparison is false.
    if (!(size.x > 0 && size.y > 0 && size.z > 0))
        Reject("size", "every side must be positive, got " + FieldTraits<Vector3>::Show(size));
}
void SphereCollider::Validate() const {
    if (!(radius > 0)) Reject("radius", "must be positive, got " + ShowFloat(radius));
}
void CapsuleCollider::Validate() const {
    if (!(radius > 0)) Reject("radius", "must be positive, got " + ShowFloat(radius));
    // Zero is allowed because height includes the round ends: the world subtracts twice the radius
    // and stops at zero. Height 2 with radius 0.5 leaves a straight part of 1; height 0 leaves a
    // sphere.
    if (!(height >= 0)) Reject("height", "must not be negative, got " + ShowFloat(height));
    if (direction < 0 || direction > 2)
        Reject("direction", "must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(direction));
}

// The nearest body wins, beginning with the collider's own object. Whether that body is active is
// not considered.
Rigidbody* Collider::attachedRigidbody() const {
    // Asked for every collider on every physics step: Rigidbody is final, so a type compare
    // finds it without a dynamic_cast per component per parent.
    for (const GameObject* g = gameObject(); g; g = g->parent())
        for (const auto& c : g->components())
            if (typeid(*c) == typeid(Rigidbody)) return static_cast<Rigidbody*>(c.get());
    return nullptr;
}
void Collider::Fields(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("center", center);
    v("material", material);
}

void Collider::WorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const {
    const ColliderShape s = Shape();
    if (s.kind != ColliderShape::Kind::Box) return;  // rounded shapes are never road surfaces
    const Vector3 h = s.size * 0.5f;
    // Output is appended, so indices must be offset by what is already there: after 8 earlier
    // vertices, this box uses 8 to 15.
    const int base = static_cast<int>(verts.size());
    // Bits 0, 1 and 2 of i choose the sign of x, y and z; corner 5 is +x, -y, +z. The face table
    // depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vector3 p{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        verts.push_back(transform()->TransformPoint(center + p));
    }
    // Faces wound clockwise seen from outside (left-handed, like every mesh here).
    static const int f[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 2, 3}, {0, 3, 1},
                                 {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (auto& t : f)
        for (int k : t) tris.push_back(base + k);
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}
void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("size", size);
}
ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}
void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("radius", radius);
}
ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}
void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("radius", radius);
    v("height", height);
    v("direction", direction);
}

void MeshCollider::SetMesh(std::vector<Vector3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    triangles = std::move(tris);
    Validate();
    ++meshVersion_;
}
// Carries no geometry, so comparing shapes cannot reveal an edited mesh; the world compares
// meshVersion_ for that.
ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    return s;
}
void MeshCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("vertices", vertices);
    v("triangles", triangles);
}
void MeshCollider::Awake() {
    // Lists filled through Fields bypass SetMesh, so the version is raised here as well.
    ++meshVersion_;
    Collider::Awake();
}
// An empty mesh passes both checks; the world leaves it out when it builds shapes.
void MeshCollider::Validate() const {
    // An index past the vertex list would read wild memory in Bullet and Recast.
    const int n = static_cast<int>(vertices.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || triangles[i] >= n) {
            std::string why = "[";
            why.append(std::to_string(i)).append("] = ").append(std::to_string(triangles[i]));
            why.append(" is not a vertex index (").append(std::to_string(n)).append(" vertices)");
            Reject("triangles", why);
        }
    if (triangles.size() % 3 != 0)
        Reject("triangles", "length " + std::to_string(triangles.size()) + " is not a multiple of 3");
}
void MeshCollider::WorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const {
    const int base = static_cast<int>(verts.size());
    for (auto& v : vertices) verts.push_back(transform()->TransformPoint(v));
    // Adding to i, not subtracting from the unsigned size, keeps an empty list from wrapping
    // around. With 7 indices, two triangles are emitted and the last index is ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k) tris.push_back(base + triangles[i + k]);
}

// --- rigid body ----------------------------------------------------------------------------

void Rigidbody::Fields(FieldVisitor& v) {
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("isKinematic", isKinematic);
    v("useGravity", useGravity);
    v("centerOfMass", centerOfMass);
    v("interpolate", interpolate);
}
// Without the flag the next step would start from Bullet's own velocity and then overwrite this
// value.
void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    velocityWritten_ = true;
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    angularWritten_ = true;
}
Vector3 Rigidbody::worldCenterOfMass() const { return transform()->TransformPoint(centerOfMass); }
// The arm starts at the centre of mass, whose velocity is velocity_. A spin of 2 about y adds 2
// along -z at a point 1 along +x.
Vector3 Rigidbody::GetPointVelocity(Vector3 p) const {
    return velocity_ + Vector3::Cross(angularVelocity_, p - worldCenterOfMass());
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    // The same floor the world uses when building the body, so the division below stays finite if
    // mass is set to zero later.
    const float m = std::max(1e-4f, mass);
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += f;
            break;
        case ForceMode::Acceleration:
            pendingForce_ += f * m;
            break;
        // An impulse of 10 on mass 2 becomes a velocity change of 5.
        case ForceMode::Impulse:
            pendingDeltaV_ += f / m;
            break;
        case ForceMode::VelocityChange:
            pendingDeltaV_ += f;
            break;
    }
}
// Each mode keeps its own sum because converting between them needs the world inertia tensor,
// which is available only when the step applies them.
void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += t;
            break;
        case ForceMode::Acceleration:
            pendingAngAccel_ += t;
            break;
        case ForceMode::Impulse:
            pendingAngImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            pendingDeltaW_ += t;
            break;
    }
}
void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 p, ForceMode mode) {
    AddForce(f, mode);
    // The push itself is the same wherever it lands; the arm only decides the added spin.
    const Vector3 arm = p - worldCenterOfMass();
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += Vector3::Cross(arm, f);
            break;
        case ForceMode::Acceleration:
            pendingTorque_ += Vector3::Cross(arm, f * std::max(1e-4f, mass));
            break;
        case ForceMode::Impulse:
            pendingAngImpulse_ += Vector3::Cross(arm, f);
            break;
        case ForceMode::VelocityChange:
            // Mass turns the velocity change into an impulse: 3 on mass 2 at a perpendicular arm
            // of 0.5 gives an angular impulse of 3.
            pendingAngImpulse_ += Vector3::Cross(arm, f * std::max(1e-4f, mass));
            break;
    }
}
void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(transform()->TransformDirection(f), mode); }

void Rigidbody::AddExplosionForce(float force, Vector3 point, float radius, float upwardsModifier, ForceMode mode) {
    const Vector3 c = worldCenterOfMass();
    // Lowering the apparent source tilts the push upwards, while distance and falloff still use
    // the real point.
    Vector3 from = point - Vector3::up() * upwardsModifier;
    Vector3 d = c - from;
    const float dist = (c - point).magnitude();
    if (radius > 0 && dist > radius) return;
    // Falloff is linear: at distance 4 of radius 10, force 100 becomes 60. A radius of zero or
    // less means unlimited reach at full strength.
    const float falloff = radius > 0 ? 1.f - dist / radius : 1.f;
    const float len = d.magnitude();
    // A centre lying on the source has no direction to normalise, so it is pushed straight up.
    const Vector3 dir = len > 1e-5f ? d / len : Vector3::up();
    AddForce(dir * (force * falloff), mode);
}

}  // namespace apex
