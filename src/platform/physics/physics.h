#pragma once
// Rigid bodies, colliders, triggers, raycasts and collision notices (Bullet underneath).
// The simulation runs one Bullet step per fixed step; transforms moved by game code are picked up
// before the step, dynamic bodies are written back after it.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/core/registry.h"

namespace apex {

class Rigidbody;

// Surface response of a collider. Authored as {"friction": f, "bounciness": b}.
struct PhysicMaterial {
    float friction = 0.6f;
    float bounciness = 0.f;
    bool operator==(const PhysicMaterial&) const = default;
};
template <>
struct FieldTraits<PhysicMaterial> {
    static void Read(PhysicMaterial& v, const Json& j, ReadContext& ctx);
    static std::string Show(const PhysicMaterial& v);
    static void Copy(PhysicMaterial& d, const PhysicMaterial& s, const RemapContext&) { d = s; }
    static const char* Name() { return "physic material"; }
};

// Shape description the world turns into a Bullet shape; sizes are local, before scaling.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.f;     // capsule, end to end
    int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center{};
    PhysicMaterial material;

    // The nearest Rigidbody on this object or a parent, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape Shape() const = 0;
    void Fields(FieldVisitor& v) override;
    void Awake() override;

    // Triangles in world space (road surfaces for navigation); primitives give their hull.
    virtual void WorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const;

protected:
    // Authored values are checked when the component wakes; a bad one names scene, object and field.
    virtual void Validate() const {}
    [[noreturn]] void Reject(const char* field, const std::string& why) const;
};

class BoxCollider : public Collider {
    APEX_COMPONENT(BoxCollider)
    void Validate() const override;
    Vector3 size{1, 1, 1};
    ColliderShape Shape() const override;
    void Fields(FieldVisitor& v) override;
};

class SphereCollider : public Collider {
    APEX_COMPONENT(SphereCollider)
    void Validate() const override;
    float radius = 0.5f;
    ColliderShape Shape() const override;
    void Fields(FieldVisitor& v) override;
};

class CapsuleCollider : public Collider {
    APEX_COMPONENT(CapsuleCollider)
    void Validate() const override;
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
    ColliderShape Shape() const override;
    void Fields(FieldVisitor& v) override;
};

// Static triangle mesh (roads, walls). Under a Rigidbody it acts as its convex hull.
class MeshCollider : public Collider {
    APEX_COMPONENT(MeshCollider)
    void Validate() const override;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    void SetMesh(std::vector<Vector3> verts, std::vector<int> tris);
    uint64_t meshVersion() const { return meshVersion_; }
    ColliderShape Shape() const override;
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void WorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const override;

private:
    uint64_t meshVersion_ = 1;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Component {
    APEX_COMPONENT(Rigidbody)
public:
    float mass = 1.f;
    float drag = 0.f;  // linear velocity loss per second, v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;
    Vector3 centerOfMass{};  // local to the object
    // Shown between its last two steps at the frame's share of a step, so it moves smoothly at
    // any frame rate (a frame then sees it up to one step late). Steps always start from the
    // simulated pose; game code that places the object overrides what is shown.
    bool interpolate = false;

    void Fields(FieldVisitor& v) override;
    void Awake() override;

    Vector3 velocity() const { return velocity_; }
    Vector3 angularVelocity() const { return angularVelocity_; }  // radians per second, world
    void SetVelocity(Vector3 v);
    void SetAngularVelocity(Vector3 w);
    Vector3 worldCenterOfMass() const;
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // Forces gather until the next physics step.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    // Pushes away from `point`, falling off linearly to nothing at `radius`; lifts by
    // `upwardsModifier` metres below the body like a blast from under it.
    void AddExplosionForce(float force, Vector3 point, float radius, float upwardsModifier = 0.f,
                           ForceMode mode = ForceMode::Force);

private:
    friend class PhysicsWorld;
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
    Vector3 pendingForce_{};   // world, newtons
    Vector3 pendingTorque_{};  // world
    Vector3 pendingDeltaV_{};  // velocity changes
    Vector3 pendingDeltaW_{};
    Vector3 pendingAngImpulse_{};  // world, turned into spin through the body's inertia
    Vector3 pendingAngAccel_{};
    bool velocityWritten_ = false;
    bool angularWritten_ = false;
};

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // points towards the receiving collider
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A collision as one side sees it: `collider` is the other side.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity;  // other's velocity minus ours at the first contact
    Vector3 impulse;
};

// One ray of a batch.
struct RayQuery {
    Vector3 origin;
    Vector3 direction;
    float maxDistance = 0;
    bool operator==(const RayQuery&) const = default;
};

class Physics {
public:
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);  // all but "Ignore Raycast"
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                        bool includeTriggers = false);
    // Same, skipping every collider that belongs to `ignore`'s tree (the caster itself).
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                        bool includeTriggers, const GameObject* ignore);
    // Casts `count` rays with one mask, triggers choice and ignored tree, answering each in
    // `hits` as Raycast would (collider null: nothing hit); returns how many hit. Rays close
    // together (a car's wheels) cost little more than one: what they may meet is looked up once.
    // `keep`, an address standing for the caller (its wheels' body, say), keeps what was looked up
    // about its rays for its next call; the answers are the same either way.
    static int RaycastBatch(const RayQuery* rays, int count, int layerMask, RaycastHit* hits,
                            bool includeTriggers = false, const GameObject* ignore = nullptr,
                            const void* keep = nullptr);
    // Changes whenever a ray could answer differently (each step, each sync, each removal), so a
    // ray cast early may be kept for later in the same step.
    static uint64_t worldVersion();
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    // Brings Bullet up to date with game-side changes now (normally done at each step).
    static void SyncTransforms();
    // Colliders known to the world (navigation builds from these).
    static std::vector<Collider*> AllColliders();
};

}  // namespace apex
