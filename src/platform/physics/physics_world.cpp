// The Bullet world behind the physics components. Game objects own the truth about what exists;
// before every step the world reconciles its Bullet objects with them (activation, parenting,
// shape edits, teleports), steps once, writes dynamic bodies back and diffs contact pairs into
// enter/exit notices.
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_map>

#include "platform/core/engine_system.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace apex {
namespace {

btVector3 B(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion B(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion Q(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
// A Bullet transform has no scale, so scale has to go into the shapes and the centre offsets
// instead.
btTransform TR(const Transform* t) { return btTransform(B(t->rotation()), B(t->position())); }

// The squared limit means positions may differ by 1e-5. The inner abs is needed because q and -q
// are the same rotation, with a dot product of -1.
bool Near(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.f) < 1e-7f;
}
// The root counts as part of its own tree.
bool InTree(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

struct StaticGroup;

struct BodyRec {
    enum class Kind { Static, Trigger, Rigid } kind = Kind::Static;
    StaticGroup* group = nullptr;  // the static colliders merged into this one object, by mesh part
    std::unique_ptr<btCollisionObject> obj;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btTriangleIndexVertexArray> meshIface;
    std::vector<btScalar> meshVerts;
    std::vector<int> meshIdx;
    std::vector<Collider*> colliders;                    // by compound child index, or a group's mesh part
    Rigidbody* rb = nullptr;                             // the body (Rigid) or the owner a trigger rides on
    Transform* tf = nullptr;                             // null for a group, which sits at the origin
    btTransform comOffset = btTransform::getIdentity();  // body frame relative to the object
    uint64_t syncedVersion = 0;
    uint64_t movedAt = 0;  // the first physics step to see its latest placement (dynamic bodies move on every step)
    btVector3 preV{0, 0, 0}, preW{0, 0, 0};  // velocities going into the step, for impact speeds
    // An interpolated body's pose before and after its last step; `shown` while the transform
    // holds a pose between the two instead of the simulated one.
    bool stepped = false, shown = false;
    float shownAt = 0;
    Vector3 fromPos, toPos;
    Quaternion fromRot, toRot;

    // The collider behind a contact or a hit on Bullet's `part` and `index` of the shape.
    Collider* ColliderFor(int part, int index) const {
        if (colliders.empty()) return nullptr;
        if (group) return part >= 0 && part < static_cast<int>(colliders.size()) ? colliders[part] : nullptr;
        if (kind != Kind::Rigid || index < 0 || index >= static_cast<int>(colliders.size())) return colliders[0];
        return colliders[index];
    }
    btRigidBody* body() const { return btRigidBody::upcast(obj.get()); }
};

// Static meshes under one root with one material share their Bullet objects, one per piece of
// ground: a car then meets a track of many whole-loop parts in the one or two pieces about it,
// instead of one pair per part. Boxes stay apart, as a ground's two wide triangles would widen
// every branch of the tree they joined. Any change to a member rebuilds the group at the next
// step; a member that moves leaves it for good.
struct StaticGroup {
    const Transform* root = nullptr;
    PhysicMaterial material;
    std::vector<BodyRec*> bodies;
    int members = 0;
    bool dirty = true;
};

struct ColliderState {
    BodyRec* body = nullptr;
    StaticGroup* group = nullptr;
    bool loner = false;                               // moved once while in a group: stays out of groups
    btTransform placed = btTransform::getIdentity();  // its pose when it joined its group
    bool built = false;
    bool active = false;
    bool trigger = false;
    Rigidbody* owner = nullptr;
    ColliderShape shape;
    Vector3 center;
    PhysicMaterial material;
    uint64_t meshVersion = 0;
    const MeshCollider* mesh = nullptr;  // the collider as a mesh collider, if it is one (asked once)
    uint64_t seenVersion = 0;
    Vector3 scale{1, 1, 1};
    btTransform relPose = btTransform::getIdentity();  // in the owner's frame
};

// The same kind of copy for a Rigidbody. It starts dirty, so the first Sync after registration
// builds the body.
struct RigidState {
    BodyRec* body = nullptr;
    bool active = false;
    bool kinematic = false;
    float mass = 0;
    Vector3 com;
    bool dirty = true;
};

// Keyed by registration order, so every walk (and so Bullet's object order and the order of
// notices) is the same from run to run whatever addresses the allocator hands out.
template <class K, class V>
class Ordered {
public:
    using Item = std::pair<K, V>;
    // Hides the registration id, so a walk yields key and value pairs and structured bindings work
    // as on a plain map.
    struct It {
        typename std::map<uint64_t, Item>::iterator i;
        Item& operator*() const { return i->second; }
        Item* operator->() const { return &i->second; }
        It& operator++() {
            ++i;
            return *this;
        }
        bool operator==(const It& o) const { return i == o.i; }
    };
    It begin() { return {items_.begin()}; }
    It end() { return {items_.end()}; }
    void try_emplace(K k) {
        // A known key keeps its id and state, so registering twice changes nothing. A key that was
        // erased and comes back gets a new, higher id.
        if (ids_.count(k)) return;
        const uint64_t id = next_++;
        ids_[k] = id;
        items_.emplace(id, Item{k, V{}});
    }
    It find(K k) {
        auto f = ids_.find(k);
        return f == ids_.end() ? end() : It{items_.find(f->second)};
    }
    void erase(It it) {
        ids_.erase(it->first);
        items_.erase(it.i);
    }
    // Ids start at 1, which leaves 0 to mean not registered.
    uint64_t id(K k) const {
        auto f = ids_.find(k);
        return f == ids_.end() ? 0 : f->second;
    }

private:
    std::map<uint64_t, Item> items_;
    std::unordered_map<K, uint64_t> ids_;
    uint64_t next_ = 1;
};

// Ordering looks at the ids alone; the pointers just ride along, so no order depends on addresses.
// They name the colliders of the first contact found, even when later contacts of the same pair
// involve other colliders.
struct PairKey {
    uint64_t ia, ib;  // registration ids, ia < ib
    Collider* a;
    Collider* b;
    bool operator<(const PairKey& o) const { return ia != o.ia ? ia < o.ia : ib < o.ib; }
};
struct PairState {
    // Held as Ref because a handler may delete a collider between the step and the delivery; Send
    // checks both for null.
    Ref<Collider> a, b;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // as a sees them
    Vector3 relativeVelocity;
    Vector3 impulse;
};

class FilterCallback : public btOverlapFilterCallback {
public:
    // Bullet asks this when a pair is about to enter the pair cache, and a refused pair never
    // reaches the narrowphase. The answer is not asked for again while the pair lasts, which is
    // why a change of isKinematic goes through a full rebuild of the body.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<BodyRec*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b = static_cast<BodyRec*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (!a || !b) return false;
        // Static colliders all have a null rb, so the null test keeps two of them from counting as
        // parts of one body.
        if (a->rb && a->rb == b->rb) return false;  // parts of one body
        const bool trig = a->kind == BodyRec::Kind::Trigger || b->kind == BodyRec::Kind::Trigger;
        if (trig) return a->rb || b->rb;  // a trigger needs a rigid body on one side
        auto dynamic = [](const BodyRec* r) { return r->kind == BodyRec::Kind::Rigid && !r->rb->isKinematic; };
        // Solid pairs need a dynamic side: kinematic against static, or against another kinematic
        // body, gives no contacts and so no collision notices.
        return dynamic(a) || dynamic(b);
    }
};

struct Tri {
    btVector3 v[3];
    btVector3 lo, hi;  // bounds, padded (see kTriPad)
    int part, index;
};

// A ray meets a fetched triangle only where their bounds meet. The pad keeps the cut wider than
// the edge tolerance of Bullet's ray-triangle test (a millimetre or so on a 20 m triangle), so no
// hit it would report is cut.
constexpr btScalar kTriPad = 0.05f;

// A mesh's triangles about one body, fetched for its box stretched over the next few steps of
// its last move, and kept while the boxes asked for stay inside: a walk of a whole piece's tree
// costs more than a look at the triangles kept. They are in the tree's order, a superset of what
// a walk for the smaller box gives; callers test each against their own box first, so they meet
// the same triangles in the same order.
class TriCache {
public:
    static constexpr btScalar kSteps = 6, kPad = 0.1f;
    const std::vector<Tri>& Get(const btBvhTriangleMeshShape* shape, const btVector3& lo, const btVector3& hi) {
        const btVector3 centre = (lo + hi) * btScalar(0.5);
        const btVector3 motion = shape == shape_ ? centre - centre_ : btVector3(0, 0, 0);
        centre_ = centre;
        if (shape != shape_ || !(lo.x() >= lo_.x() && lo.y() >= lo_.y() && lo.z() >= lo_.z() && hi.x() <= hi_.x() &&
                                 hi.y() <= hi_.y() && hi.z() <= hi_.z())) {
            // Where the box is headed the next few asks, judged from its last move.
            const btVector3 pad(kPad, kPad, kPad), ahead = motion * kSteps;
            shape_ = shape;
            lo_ = lo - pad, hi_ = hi + pad;
            lo_.setMin(lo + ahead - pad);
            hi_.setMax(hi + ahead + pad);
            Fetch(shape, lo_, hi_, tris_);
        }
        return tris_;
    }
    // Every triangle of `shape` whose tree leaf meets the box, in the tree's order.
    static void Fetch(const btBvhTriangleMeshShape* shape, const btVector3& lo, const btVector3& hi,
                      std::vector<Tri>& out) {
        struct Collect : btTriangleCallback {
            std::vector<Tri>* out;
            void processTriangle(btVector3* t, int part, int index) override {
                Tri& tri = out->emplace_back(Tri{{t[0], t[1], t[2]}, t[0], t[0], part, index});
                tri.lo.setMin(t[1]), tri.lo.setMin(t[2]);
                tri.hi.setMax(t[1]), tri.hi.setMax(t[2]);
                const btVector3 pad(kTriPad, kTriPad, kTriPad);
                tri.lo -= pad, tri.hi += pad;
            }
        } collect;
        collect.out = &out;
        out.clear();
        shape->processAllTriangles(&collect, lo, hi);
    }

private:
    const btBvhTriangleMeshShape* shape_ = nullptr;
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0}, centre_{0, 0, 0};
    std::vector<Tri> tris_;
};

// Convex against a triangle mesh as Bullet pairs them, with two tests more: a triangle that the
// convex lies wholly off, along the triangle's normal or one of the convex's own axes, farther
// than a contact can form, never reaches the pair test. A car's body over the road or beside a
// wall is such a case for nearly every triangle its bounds meet, and the tests cost a fraction of
// setting up and running the pair test. The triangles about the body are kept between steps.
class SidedConvexConcave final : public btActivatingCollisionAlgorithm {
public:
    SidedConvexConcave(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                       const btCollisionObjectWrapper* b, bool swapped)
        : btActivatingCollisionAlgorithm(ci, a, b), inner_(ci.m_dispatcher1, a, b, swapped), swapped_(swapped) {}

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        const btCollisionObjectWrapper* convexW = swapped_ ? b : a;
        const btCollisionObjectWrapper* meshW = swapped_ ? a : b;
        if (!meshW->getCollisionShape()->isConcave() || !convexW->getCollisionShape()->isConvex()) return;
        const auto* mesh = static_cast<const btConcaveShape*>(meshW->getCollisionShape());
        btPersistentManifold* manifold = inner_.m_manifoldPtr;
        out->setPersistentManifold(manifold);
        inner_.setTimeStepAndCounters(mesh->getMargin(), info, convexW, meshW, out);
        manifold->setBodies(convexW->getCollisionObject(), meshW->getCollisionObject());
        // The tests' state for this call.
        Sides sides;
        sides.inner = &inner_;
        sides.convex = static_cast<const btConvexShape*>(convexW->getCollisionShape());
        sides.convexInMesh = meshW->getWorldTransform().inverseTimes(convexW->getWorldTransform());
        // The pair test adds a point closer than the breaking threshold, measured between the
        // convex (its margin is in its support points) and the triangle grown by its margin; the
        // last millimetre covers rounding.
        sides.reach = mesh->getMargin() + manifold->getContactBreakingThreshold() +
                      out->m_closestPointDistanceThreshold + btScalar(1e-3);
        sides.aabbMin = inner_.getAabbMin();
        sides.aabbMax = inner_.getAabbMax();
        sides.Span();
        if (mesh->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
            for (const Tri& t :
                 cache_.Get(static_cast<const btBvhTriangleMeshShape*>(mesh), sides.aabbMin, sides.aabbMax))
                sides.processTriangle(const_cast<btVector3*>(t.v), t.part, t.index);
        else
            mesh->processAllTriangles(&sides, sides.aabbMin, sides.aabbMax);
        out->refreshContactPoints();
        inner_.clearWrapperData();
    }
    // Only continuous dispatch asks this, and the world steps discretely.
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& out) override {
        if (inner_.m_manifoldPtr) out.push_back(inner_.m_manifoldPtr);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool swapped) { m_swapped = swapped; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SidedConvexConcave));
            return new (mem) SidedConvexConcave(ci, a, b, m_swapped);
        }
    };

private:
    struct Sides final : btTriangleCallback {
        btConvexTriangleCallback* inner = nullptr;
        const btConvexShape* convex = nullptr;
        btTransform convexInMesh;
        btScalar reach = 0;
        btVector3 aabbMin, aabbMax;
        // The convex's own axes in the mesh's frame and its extent along each, grown by the
        // reach: a box's faces part it from most of the triangles its bounds meet whose plane
        // runs through it (the road's and kerbs' beside and under the body).
        btVector3 axis[3];
        btScalar lo[3], hi[3];
        void Span() {
            const btMatrix3x3& basis = convexInMesh.getBasis();
            for (int k = 0; k < 3; ++k) {
                axis[k] = basis.getColumn(k);
                btVector3 dir(0, 0, 0);
                dir[k] = 1;
                lo[k] = axis[k].dot(convexInMesh(convex->localGetSupportingVertex(-dir))) - reach;
                hi[k] = axis[k].dot(convexInMesh(convex->localGetSupportingVertex(dir))) + reach;
            }
        }
        void processTriangle(btVector3* t, int part, int index) override {
            if (!TestTriangleAgainstAabb2(t, aabbMin, aabbMax)) return;
            for (int k = 0; k < 3; ++k) {
                const btScalar a = axis[k].dot(t[0]), b = axis[k].dot(t[1]), c = axis[k].dot(t[2]);
                if (std::max({a, b, c}) < lo[k] || std::min({a, b, c}) > hi[k]) return;
            }
            btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
            const btScalar len2 = n.length2();
            if (len2 > SIMD_EPSILON) {  // a sliver has no plane to trust; the pair test decides
                n /= btSqrt(len2);
                const btScalar plane = n.dot(t[0]);
                const btMatrix3x3& basis = convexInMesh.getBasis();
                // Directions into the convex's frame are the basis transposed: n * basis.
                const btScalar low = n.dot(convexInMesh(convex->localGetSupportingVertex(-n * basis))) - plane;
                if (low > reach) return;
                const btScalar high = n.dot(convexInMesh(convex->localGetSupportingVertex(n * basis))) - plane;
                if (high < -reach) return;
            }
            inner->processTriangle(t, part, index);
        }
    };
    btConvexTriangleCallback inner_;
    bool swapped_;
    TriCache cache_;
};

uint64_t gStep = 0;  // physics steps taken, counted from 1

// Bullet would refresh the bounds of every awake object on every step: the track's pieces, the
// parked triggers (kept awake) and the kinematic props too. Only bodies the step itself moves
// need that; the others get theirs when Sync places them.
class World final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->isActive() && !o->isStaticOrKinematicObject()) updateSingleAabb(o);
        }
    }
};

// A trigger pair where neither side has moved since its last test holds the same contacts: the
// test is skipped (obstacles parked on the road against the track's whole-loop meshes were
// most of the narrowphase). Trigger manifolds never reach the solver, so the step is unchanged.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto rec = [](btBroadphaseProxy* p) {
        return static_cast<BodyRec*>(static_cast<btCollisionObject*>(p->m_clientObject)->getUserPointer());
    };
    const BodyRec *a = rec(pair.m_pProxy0), *b = rec(pair.m_pProxy1);
    // The pair's spare field holds the step of its last test. Zero means untested, and since gStep
    // is raised before the simulation runs, a tested pair carries at least 1.
    const auto seen = reinterpret_cast<uintptr_t>(pair.m_internalInfo1);
    // Without an algorithm there are no stored contacts to keep, so such a pair must go through
    // the full test.
    if (a && b && seen != 0 && pair.m_algorithm &&
        (a->kind == BodyRec::Kind::Trigger || b->kind == BodyRec::Kind::Trigger)) {
        auto still = [seen](const BodyRec* r) {
            const bool dynamic = r->kind == BodyRec::Kind::Rigid && r->rb && !r->rb->isKinematic;
            // A body moved before step 8 has movedAt 8. A pair last tested at step 7 is tested
            // again, and at step 9, with 8 recorded, it is skipped if nothing has moved since.
            return !dynamic && r->movedAt <= seen;
        };
        if (still(a) && still(b)) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    pair.m_internalInfo1 = reinterpret_cast<void*>(static_cast<uintptr_t>(gStep));
}

// What a ray may hit: colliders on the mask's layers, triggers only when asked, never the
// ignored object's tree.
struct RayFilter {
    int mask;
    bool triggers;
    const GameObject* ignore;
    bool Accepts(const Collider* c) const {
        if (!c || !(mask & (1 << c->gameObject()->layer))) return false;
        if (c->isTrigger && !triggers) return false;
        return !(ignore && InTree(c->gameObject(), ignore));
    }
    // A body none of whose colliders could be a hit is skipped before any shape test (the
    // caster's own car, above all, which every wheel ray starts inside).
    bool AcceptsAny(const BodyRec* rec) const {
        if (!rec) return false;
        for (const Collider* c : rec->colliders)
            if (Accepts(c)) return true;
        return false;
    }
};

// The nearest accepted hit of one ray.
struct NearestHit : btCollisionWorld::RayResultCallback {
    const RayFilter* filter;
    Collider* best = nullptr;
    btVector3 normal{0, 0, 0};
    explicit NearestHit(const RayFilter& f) : filter(&f) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter->AcceptsAny(
            static_cast<const BodyRec*>(static_cast<btCollisionObject*>(p->m_clientObject)->getUserPointer()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        auto* rec = static_cast<BodyRec*>(r.m_collisionObject->getUserPointer());
        if (!rec) return m_closestHitFraction;
        const btCollisionWorld::LocalShapeInfo* info = r.m_localShapeInfo;
        Collider* c = rec->ColliderFor(info ? info->m_shapePart : 0, info ? info->m_triangleIndex : 0);
        if (!filter->Accepts(c)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = c;
        normal = normalInWorld ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// One ray in Bullet's terms, and its answer in ours.
struct CastRay {
    Vector3 origin, dir;
    float length = 0;
    bool live = false;
    btVector3 from, to, lo, hi;  // world ends and bounds
    btVector3 fromLocal, toLocal;
    bool Set(Vector3 o, Vector3 d, float maxDistance) {
        live = false;
        const float len = d.magnitude();
        if (len < 1e-6f || !(maxDistance > 0)) return false;
        origin = o;
        dir = d / len;
        length = std::min(maxDistance, 1e6f);
        from = B(o);
        to = B(o + dir * length);
        lo = from, hi = from;
        lo.setMin(to), hi.setMax(to);
        return live = true;
    }
    bool Answer(const NearestHit& cb, RaycastHit& hit) const {
        if (!cb.best) return false;
        hit.collider = cb.best;
        hit.distance = cb.m_closestHitFraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = V(cb.normal.normalized());
        return true;
    }
};

// A ray against triangles already fetched from a static mesh, reporting as Bullet's own mesh
// ray test does (mesh-local normal turned into the world).
struct MeshRay : btTriangleRaycastCallback {
    NearestHit& out;
    const btCollisionObject* obj;
    MeshRay(const btVector3& from, const btVector3& to, NearestHit& o, const btCollisionObject* ob)
        : btTriangleRaycastCallback(from, to, o.m_flags), out(o), obj(ob) {}
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int index) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = index;
        btCollisionWorld::LocalRayResult r(obj, &info, obj->getWorldTransform().getBasis() * normalLocal, fraction);
        return out.addSingleResult(r, true);
    }
};

}  // namespace

class PhysicsWorld : public EngineSystem {
public:
    static PhysicsWorld& Get() {
        // Built on first use, which in practice is the first collider or body to wake or the first
        // Physics call.
        static PhysicsWorld* w = [] {
            auto* p = new PhysicsWorld();
            Systems::Add(p);
            return p;
        }();
        return *w;
    }

    PhysicsWorld() {
        // Bullet's default pools hold 4096 contact manifolds and pair algorithms (4 MB, all
        // touched up front); a race peaks under 200 of each. Past the pool Bullet takes the heap.
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        // Bullet sizes the pool's slots for its own algorithms and does not check the size asked.
        info.m_customCollisionAlgorithmMaxElementSize = sizeof(SidedConvexConcave);
        config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
        dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
        dispatcher_->setNearCallback(&NearCallback);
        static SidedConvexConcave::CreateFunc convexMesh(false), meshConvex(true);
        for (int convex = 0; convex < CONCAVE_SHAPES_START_HERE; ++convex) {
            dispatcher_->registerCollisionCreateFunc(convex, TRIANGLE_MESH_SHAPE_PROXYTYPE, &convexMesh);
            dispatcher_->registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, convex, &meshConvex);
        }
        broadphase_ = std::make_unique<btDbvtBroadphase>();
        solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
        world_ = std::make_unique<World>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
        world_->setGravity(btVector3(0, -9.81f, 0));
        world_->getPairCache()->setOverlapFilterCallback(&filter_);
    }

    void Register(Collider* c) {
        colliders_.try_emplace(c);
        colliders_.find(c)->second.mesh = dynamic_cast<const MeshCollider*>(c);
    }
    void Register(Rigidbody* r) {
        rigids_.try_emplace(r);
        ownersStale_ = true;
    }

    // --- EngineSystem -----------------------------------------------------------------------
    void FixedStepBegin() override {
        Sync();
        ++gStep;
        const float dt = Time::fixedDeltaTime();
        ApplyForces(dt);
        for (auto& b : bodies_)
            if (auto* body = b->body()) {
                b->preV = body->getLinearVelocity(), b->preW = body->getAngularVelocity();
                b->stepped = b->kind == BodyRec::Kind::Rigid && b->rb->interpolate && !b->rb->isKinematic;
                if (b->stepped) PoseOf(*b, b->fromPos, b->fromRot);
            }
        world_->stepSimulation(dt, 0, dt);
        WriteBack();
        CollectPairs();
    }
    void BeforeUpdate() override { ShowBetweenSteps(Time::fixedStepFraction()); }
    void FixedStepEnd() override {
        Deliver();
        constexpr uint64_t kQuietSteps = 500;
        if (gStep % kQuietSteps == 0)
            std::erase_if(rayCaches_, [](const auto& e) { return e.second.used + kQuietSteps < gStep; });
    }

    void ComponentRemoved(Component& comp) override {
        ++version_;
        if (auto* c = dynamic_cast<Collider*>(&comp)) {
            auto it = colliders_.find(c);
            if (it == colliders_.end()) return;
            DetachCollider(c, it->second);
            colliders_.erase(it);
            EndPairsOfDying(c);
        } else if (auto* r = dynamic_cast<Rigidbody*>(&comp)) {
            auto it = rigids_.find(r);
            if (it == rigids_.end()) return;
            DestroyRigid(it->second);
            rigids_.erase(it);
            ownersStale_ = true;
            for (auto& [col, st] : colliders_)
                if (st.owner == r) {
                    if (st.body && st.body->kind != BodyRec::Kind::Rigid)
                        DestroyBody(st.body);  // a trigger riding on it
                    st.built = false;
                    st.body = nullptr;
                    st.owner = nullptr;
                }
        }
    }

    // --- queries ----------------------------------------------------------------------------
    bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, int mask, RaycastHit& hit, bool triggers,
                 const GameObject* ignore) {
        CastRay r;
        if (!r.Set(origin, dir, maxDistance)) return false;
        const RayFilter filter{mask, triggers, ignore};
        NearestHit cb(filter);
        world_->rayTest(r.from, r.to, cb);
        return r.Answer(cb, hit);
    }

    // Rays close together (a car's wheels, a driver's fan of feelers) share one search of the
    // broadphase for their common bounds, and one walk of a mesh's tree for the triangles there;
    // each ray then meets only those. The answers are the ones Raycast gives ray by ray.
    int RaycastBatch(const RayQuery* queries, int n, int mask, RaycastHit* hits, bool triggers,
                     const GameObject* ignore, const void* keep) {
        const RayFilter filter{mask, triggers, ignore};
        rays_.clear();
        nearest_.clear();
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (int i = 0; i < n; ++i) {
            hits[i] = RaycastHit{};
            CastRay& r = rays_.emplace_back();
            nearest_.emplace_back(filter);
            if (!r.Set(queries[i].origin, queries[i].direction, queries[i].maxDistance)) continue;
            lo.setMin(r.lo);
            hi.setMax(r.hi);
        }
        if (lo.x() > hi.x()) return 0;

        struct Gather : btBroadphaseAabbCallback {
            const RayFilter* filter;
            std::vector<btCollisionObject*>* out;
            bool process(const btBroadphaseProxy* p) override {
                auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
                if (filter->AcceptsAny(static_cast<const BodyRec*>(obj->getUserPointer()))) out->push_back(obj);
                return true;
            }
        } gather;
        gather.filter = &filter;
        gather.out = &candidates_;
        candidates_.clear();
        broadphase_->aabbTest(lo, hi, gather);

        for (btCollisionObject* obj : candidates_) {
            const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
            const btTransform& world = obj->getWorldTransform();
            reach_.clear();
            for (int i = 0; i < n; ++i)
                if (rays_[i].live && nearest_[i].m_closestHitFraction > 0 &&
                    TestAabbAgainstAabb2(rays_[i].lo, rays_[i].hi, proxy->m_aabbMin, proxy->m_aabbMax))
                    reach_.push_back(i);
            if (reach_.empty()) continue;
            const btCollisionShape* shape = obj->getCollisionShape();
            if (reach_.size() == 1 || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) {
                for (int i : reach_)
                    btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), rays_[i].from),
                                                    btTransform(btMatrix3x3::getIdentity(), rays_[i].to), obj, shape,
                                                    world, nearest_[i]);
                continue;
            }
            // The mesh's triangles under all the rays that reach it, fetched once.
            const btTransform toLocal = world.inverse();
            btVector3 llo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lhi = -llo;
            for (int i : reach_) {
                CastRay& r = rays_[i];
                r.fromLocal = toLocal * r.from;
                r.toLocal = toLocal * r.to;
                llo.setMin(r.fromLocal), llo.setMin(r.toLocal);
                lhi.setMax(r.fromLocal), lhi.setMax(r.toLocal);
            }
            const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
            const std::vector<Tri>* tris = &tris_;
            if (keep) {
                KeptTris& k = rayCaches_[{keep, obj}];
                k.used = gStep;
                tris = &k.cache.Get(mesh, llo, lhi);
            } else {
                TriCache::Fetch(mesh, llo, lhi, tris_);
            }
            for (int i : reach_) {
                const CastRay& r = rays_[i];
                MeshRay cb(r.fromLocal, r.toLocal, nearest_[i], obj);
                cb.m_hitFraction = nearest_[i].m_closestHitFraction;
                btVector3 rlo = r.fromLocal, rhi = r.fromLocal;
                rlo.setMin(r.toLocal), rhi.setMax(r.toLocal);
                for (const Tri& t : *tris)
                    if (TestAabbAgainstAabb2(rlo, rhi, t.lo, t.hi))
                        cb.processTriangle(const_cast<btVector3*>(t.v), t.part, t.index);
            }
        }
        int found = 0;
        for (int i = 0; i < n; ++i) found += rays_[i].live && rays_[i].Answer(nearest_[i], hits[i]);
        return found;
    }
    uint64_t version() const { return version_; }

    void SetGravity(Vector3 g) { world_->setGravity(B(g)); }
    Vector3 gravity() const { return V(world_->getGravity()); }
    std::vector<Collider*> AllColliders() {
        std::vector<Collider*> out;
        // Includes inactive colliders and those without a Bullet body; a collider stays listed
        // until its component is removed.
        for (auto& [c, st] : colliders_) out.push_back(c);
        return out;
    }
    // The const_cast serves the key lookup alone. The result points into a std::map node, so it
    // stays valid while other bodies come and go and ends when this one is erased.
    RigidState* Find(const Rigidbody* r) {
        auto it = rigids_.find(const_cast<Rigidbody*>(r));
        return it == rigids_.end() ? nullptr : &it->second;
    }

    // Brings Bullet in line with the objects: activation, ownership, shapes, moved transforms.
    void Sync() {
        ++version_;
        ShowSimulated();
        for (auto& [r, rs] : rigids_) {
            const bool act = r->gameObject()->isLive() && r->gameObject()->activeInHierarchy();
            if (act != rs.active || r->isKinematic != rs.kinematic || r->mass != rs.mass ||
                !(r->centerOfMass == rs.com))
                rs.dirty = true;
        }
        // Bodies by their object: a collider's owner is found with a few lookups up its parents
        // instead of a scan of every component of every parent, for every collider on every step.
        if (ownersStale_) {
            owners_.clear();
            for (auto& [r, rs] : rigids_) owners_.try_emplace(r->gameObject(), r);
            ownersStale_ = false;
        }
        for (auto& [c, cs] : colliders_) {
            const bool act = c->isActiveAndEnabled();
            Rigidbody* owner = nullptr;
            if (act)
                for (const GameObject* g = c->gameObject(); g; g = g->parent())
                    if (auto f = owners_.find(g); f != owners_.end()) {
                        owner = f->second;
                        break;
                    }
            if (owner && !owner->gameObject()->activeInHierarchy()) owner = nullptr;
            const Transform* t = c->transform();
            bool changed = !cs.built || act != cs.active || c->isTrigger != cs.trigger || owner != cs.owner ||
                           !(c->Shape() == cs.shape) || !(c->center == cs.center) || !(c->material == cs.material);
            if (cs.mesh && cs.mesh->meshVersion() != cs.meshVersion) changed = true;
            if (!changed && act && t->version() != cs.seenVersion) {
                if (!(t->lossyScale() == cs.scale))
                    changed = true;
                else if (owner && !c->isTrigger && !Near(RelPose(c, owner), cs.relPose))
                    changed = true;
                else if (cs.group && !Near(TR(t), cs.placed))
                    changed = cs.loner = true;
                else if (cs.group && t->root() != cs.group->root)
                    changed = true;
            }
            if (!changed) continue;
            // Drop the old placement.
            if (cs.group) {
                LeaveGroup(c, cs);
            } else if (cs.body) {
                if (cs.body->kind == BodyRec::Kind::Rigid) {
                    if (auto* rs = Find(cs.body->rb)) rs->dirty = true;
                } else {
                    DestroyBody(cs.body);
                }
                cs.body = nullptr;
            }
            cs.built = true;
            cs.active = act;
            cs.trigger = c->isTrigger;
            cs.owner = owner;
            cs.shape = c->Shape();
            cs.center = c->center;
            cs.material = c->material;
            if (cs.mesh) cs.meshVersion = cs.mesh->meshVersion();
            cs.seenVersion = t->version();
            cs.scale = t->lossyScale();
            if (!act) continue;
            if (owner && !c->isTrigger) {
                cs.relPose = RelPose(c, owner);
                Find(owner)->dirty = true;
            } else if (!owner && !c->isTrigger && !cs.loner && c->Shape().kind == ColliderShape::Kind::Mesh) {
                JoinGroup(c, cs);
            } else {
                cs.body = BuildSingle(c, owner);
            }
        }
        for (size_t i = 0; i < groups_.size();) {
            StaticGroup& g = *groups_[i];
            if (g.dirty) RebuildGroup(g);
            if (g.members == 0)
                groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        for (auto& [r, rs] : rigids_)
            if (rs.dirty) RebuildRigid(r, rs);
        // Teleports and kinematic motion.
        for (auto& b : bodies_) {
            if (!b->tf || b->tf->version() == b->syncedVersion) continue;
            b->syncedVersion = b->tf->version();
            b->movedAt = gStep + 1;  // the step that will test it next
            const btTransform w = TR(b->tf) * b->comOffset;
            if (b->kind == BodyRec::Kind::Rigid && !b->rb->isKinematic) {
                btRigidBody* body = b->body();
                body->setWorldTransform(w);
                body->setInterpolationWorldTransform(w);
                body->activate(true);
            } else {
                b->obj->setWorldTransform(w);
                if (b->kind != BodyRec::Kind::Rigid) b->obj->setInterpolationWorldTransform(w);
            }
            world_->updateSingleAabb(b->obj.get());
        }
        for (auto& [c, cs] : colliders_)
            if (cs.active) cs.seenVersion = c->transform()->version();
    }

private:
    // Pose of the collider's centre in its body's frame, composed from local values only, so a
    // moving body never makes it look changed through float round-off.
    btTransform RelPose(const Collider* c, const Rigidbody* owner) const {
        Vector3 pos = c->center;
        Quaternion rot = Quaternion::identity();
        const Transform* stop = owner->transform();
        // Applies scale, rotation and position of each level below the owner, innermost first. A
        // centre of (1, 0, 0) on an unrotated child with scale 2 at (0, 3, 0) ends up at (2, 3,
        // 0).
        for (const Transform* t = c->transform(); t && t != stop; t = t->parent()) {
            pos = t->localPosition() + t->localRotation() * Vector3::Scale(pos, t->localScale());
            rot = t->localRotation() * rot;
        }
        // On the owner's own object the loop above does not run, so the centre gets its scale
        // here.
        if (c->transform() == stop) pos = Vector3::Scale(pos, stop->lossyScale());
        return btTransform(B(rot.normalized()), B(pos));
    }

    // A convex shape for a body's part or a trigger.
    std::unique_ptr<btCollisionShape> MakeShape(const Collider* c) {
        const ColliderShape s = c->Shape();
        const Vector3 sc = c->transform()->lossyScale();
        const Vector3 a{std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)};
        switch (s.kind) {
            case ColliderShape::Kind::Box:
                return std::make_unique<btBoxShape>(btVector3(std::max(1e-3f, s.size.x * a.x * 0.5f),
                                                              std::max(1e-3f, s.size.y * a.y * 0.5f),
                                                              std::max(1e-3f, s.size.z * a.z * 0.5f)));
            case ColliderShape::Kind::Sphere:
                return std::make_unique<btSphereShape>(std::max(1e-3f, s.radius * std::max({a.x, a.y, a.z})));
            case ColliderShape::Kind::Capsule: {
                const float r = std::max(1e-3f, s.radius * std::max(a.x, a.z));
                const float h = std::max(0.f, s.height * (s.direction == 0   ? a.x
                                                          : s.direction == 2 ? a.z
                                                                             : a.y) -
                                                  2 * r);
                if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, h);
                if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
                return std::make_unique<btCapsuleShape>(r, h);
            }
            case ColliderShape::Kind::Mesh: {
                // On a body a mesh collides as its convex hull.
                auto* m = static_cast<const MeshCollider*>(c);
                if (!UsableMesh(*m)) return nullptr;
                auto hull = std::make_unique<btConvexHullShape>();
                for (auto& v : m->vertices) hull->addPoint(B(Vector3::Scale(v - c->center, sc)), false);
                hull->recalcLocalAabb();
                return hull;
            }
        }
        return nullptr;
    }

    static bool UsableMesh(const MeshCollider& m) {
        if (m.vertices.empty() || m.triangles.size() < 3) return false;
        for (int i : m.triangles)
            if (i < 0 || i >= static_cast<int>(m.vertices.size())) {
                Log::Error("MeshCollider on \"", m.gameObject()->Path(), "\": triangle index ", i, " is past its ",
                           m.vertices.size(), " vertices; collider left out");
                return false;
            }
        return true;
    }

    // A box or a mesh as triangles in its object's frame (scaled), appended to `verts` and `idx`,
    // and where that frame sits against the object. False, and nothing added, when there are none.
    static bool Triangles(const Collider* c, std::vector<btScalar>& verts, std::vector<int>& idx, btTransform& offset) {
        const Vector3 sc = c->transform()->lossyScale();
        offset.setIdentity();
        if (c->Shape().kind == ColliderShape::Kind::Box) {
            const Vector3 h = Vector3::Scale(c->Shape().size, sc) * 0.5f;
            for (int i = 0; i < 8; ++i)
                verts.insert(verts.end(), {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
            idx.insert(idx.end(), {2, 6, 7, 2, 7, 3, 0, 1, 5, 0, 5, 4, 0, 2, 3, 0, 3, 1,
                                   4, 5, 7, 4, 7, 6, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5});
            offset.setOrigin(B(Vector3::Scale(c->center, sc)));
            return true;
        }
        auto* m = static_cast<const MeshCollider*>(c);
        if (!UsableMesh(*m)) return false;
        for (auto& v : m->vertices) {
            const Vector3 p = Vector3::Scale(v - c->center, sc);
            verts.insert(verts.end(), {p.x, p.y, p.z});
        }
        idx.insert(idx.end(), m->triangles.begin(), m->triangles.begin() + (m->triangles.size() / 3) * 3);
        return true;
    }

    // A shape over the triangles in `rec`'s arrays, one mesh part per entry of `spans`; every
    // part's indices start at the front of `rec.meshIdx` and count from its first vertex.
    struct Span {
        int firstVertex, vertices, indices;
    };
    static std::unique_ptr<btCollisionShape> TriangleShape(BodyRec& rec, const std::vector<Span>& spans) {
        rec.meshIface = std::make_unique<btTriangleIndexVertexArray>();
        for (const Span& sp : spans) {
            btIndexedMesh part;
            part.m_numTriangles = sp.indices / 3;
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(rec.meshIdx.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = sp.vertices;
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(rec.meshVerts.data() + 3 * sp.firstVertex);
            part.m_vertexStride = 3 * sizeof(btScalar);
            rec.meshIface->addIndexedMesh(part, PHY_INTEGER);
        }
        return std::make_unique<btBvhTriangleMeshShape>(rec.meshIface.get(), true);
    }

    // One collider's triangles as the only part of `rec`'s shape.
    static std::unique_ptr<btCollisionShape> SingleTriangleShape(const Collider* c, BodyRec& rec) {
        rec.meshVerts.clear();
        rec.meshIdx.clear();
        if (!Triangles(c, rec.meshVerts, rec.meshIdx, rec.comOffset)) return nullptr;
        return TriangleShape(rec,
                             {{0, static_cast<int>(rec.meshVerts.size() / 3), static_cast<int>(rec.meshIdx.size())}});
    }

    // Bullet numbers a mesh's parts in 10 bits.
    static constexpr int kMaxGroupMembers = 1 << 10;

    void JoinGroup(Collider* c, ColliderState& cs) {
        const Transform* root = c->transform()->root();
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) {
            return g->root == root && g->material == c->material && g->members < kMaxGroupMembers;
        });
        if (it == groups_.end()) {
            groups_.push_back(std::make_unique<StaticGroup>());
            groups_.back()->root = root;
            groups_.back()->material = c->material;
            it = groups_.end() - 1;
        }
        cs.group = it->get();
        cs.group->dirty = true;
        ++cs.group->members;
        cs.placed = TR(c->transform());
    }

    // Until its group is rebuilt at the next step, the collider's triangles stay in the tree
    // but name nobody: rays pass them and contacts on them are dropped.
    static void LeaveGroup(Collider* c, ColliderState& cs) {
        for (BodyRec* b : cs.group->bodies)
            std::replace(b->colliders.begin(), b->colliders.end(), c, static_cast<Collider*>(nullptr));
        cs.group->dirty = true;
        --cs.group->members;
        cs.group = nullptr;
        cs.body = nullptr;
    }

    // The group's triangles in the world, cut by a grid into pieces of kPieceMetres, each with
    // its own object and tree: one tree over a whole track takes longer to build than its parts
    // did (the tree's build is most of a race scene's load), while finer pieces cost more pairs
    // and ray candidates than their shallower trees save.
    static constexpr float kPieceMetres = 256.f;
    void RebuildGroup(StaticGroup& g) {
        g.dirty = false;
        for (BodyRec* b : g.bodies) DestroyBody(b);
        g.bodies.clear();
        struct Piece {
            std::vector<btScalar> verts;  // three per triangle
            std::vector<Collider*> members;
            std::vector<Span> spans;
        };
        std::map<std::pair<int, int>, Piece> pieces;  // by cell, for a fixed order
        auto cell = [](btScalar v) {
            const float c = std::floor(v / kPieceMetres);
            return c >= -1e6f && c <= 1e6f ? static_cast<int>(c) : 0;  // far or not a number: one cell
        };
        std::vector<btScalar> local;
        std::vector<int> idx;
        std::vector<btVector3> world;
        for (auto& [c, cs] : colliders_) {
            if (cs.group != &g) continue;
            local.clear();
            idx.clear();
            btTransform offset;
            if (!Triangles(c, local, idx, offset)) continue;
            const btTransform w = TR(c->transform()) * offset;
            world.clear();
            for (size_t i = 0; i < local.size(); i += 3)
                world.push_back(w * btVector3(local[i], local[i + 1], local[i + 2]));
            for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                const btVector3* v[3] = {&world[static_cast<size_t>(idx[t])], &world[static_cast<size_t>(idx[t + 1])],
                                         &world[static_cast<size_t>(idx[t + 2])]};
                const btVector3 mid = (*v[0] + *v[1] + *v[2]) / 3;
                Piece& p = pieces[{cell(mid.x()), cell(mid.z())}];
                if (p.members.empty() || p.members.back() != c) {
                    p.members.push_back(c);
                    p.spans.push_back({static_cast<int>(p.verts.size() / 3), 0, 0});
                }
                for (const btVector3* q : v) p.verts.insert(p.verts.end(), {q->x(), q->y(), q->z()});
                p.spans.back().vertices += 3;
                p.spans.back().indices += 3;
            }
        }
        for (auto& [at, p] : pieces) {
            auto rec = std::make_unique<BodyRec>();
            rec->group = &g;
            rec->meshVerts = std::move(p.verts);
            // Each part's triangles are its vertices in threes: the parts share one run 0, 1, 2...
            int longest = 0;
            for (const Span& sp : p.spans) longest = std::max(longest, sp.indices);
            rec->meshIdx.resize(static_cast<size_t>(longest));
            std::iota(rec->meshIdx.begin(), rec->meshIdx.end(), 0);
            rec->colliders = std::move(p.members);
            rec->shape = TriangleShape(*rec, p.spans);
            AddStatic(std::move(rec), g.material);
            g.bodies.push_back(bodies_.back().get());
        }
    }

    // A static collider, or a trigger (riding on `owner` when it has one).
    BodyRec* BuildSingle(Collider* c, Rigidbody* owner) {
        auto rec = std::make_unique<BodyRec>();
        rec->kind = c->isTrigger ? BodyRec::Kind::Trigger : BodyRec::Kind::Static;
        rec->rb = c->isTrigger ? owner : nullptr;
        rec->tf = c->transform();
        // Static boxes become triangles: Bullet's convex ray casts against big boxes (whole
        // grounds) are off by centimetres, which wheel rays would feel as a bumpy road.
        const ColliderShape::Kind kind = c->Shape().kind;
        if ((!c->isTrigger && kind == ColliderShape::Kind::Box) || kind == ColliderShape::Kind::Mesh) {
            rec->shape = SingleTriangleShape(c, *rec);
        } else {
            rec->shape = MakeShape(c);
            rec->comOffset =
                btTransform(btQuaternion::getIdentity(), B(Vector3::Scale(c->center, rec->tf->lossyScale())));
        }
        if (!rec->shape) return nullptr;
        rec->colliders.push_back(c);
        AddStatic(std::move(rec), c->material, c->isTrigger, owner != nullptr);
        return bodies_.back().get();
    }

    // Puts a static or trigger object into the world where its transform (or the origin) says.
    void AddStatic(std::unique_ptr<BodyRec> rec, const PhysicMaterial& material, bool trigger = false,
                   bool riding = false) {
        rec->obj = std::make_unique<btCollisionObject>();
        rec->obj->setCollisionShape(rec->shape.get());
        rec->obj->setUserPointer(rec.get());
        rec->obj->setFriction(material.friction);
        rec->obj->setRestitution(material.bounciness);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (trigger) {
            flags =
                btCollisionObject::CF_NO_CONTACT_RESPONSE | (riding ? btCollisionObject::CF_KINEMATIC_OBJECT : flags);
            rec->obj->setActivationState(DISABLE_DEACTIVATION);
        }
        rec->obj->setCollisionFlags(flags);
        const btTransform w = rec->tf ? TR(rec->tf) * rec->comOffset : btTransform::getIdentity();
        rec->obj->setWorldTransform(w);
        rec->obj->setInterpolationWorldTransform(w);
        if (rec->tf) rec->syncedVersion = rec->tf->version();
        rec->movedAt = gStep + 1;
        world_->addCollisionObject(rec->obj.get());
        bodies_.push_back(std::move(rec));
    }

    void RebuildRigid(Rigidbody* r, RigidState& rs) {
        rs.dirty = false;
        Vector3 oldV = r->velocity_, oldW = r->angularVelocity_;
        DestroyRigid(rs);
        rs.active = r->gameObject()->isLive() && r->gameObject()->activeInHierarchy();
        rs.kinematic = r->isKinematic;
        rs.mass = r->mass;
        rs.com = r->centerOfMass;
        if (!rs.active) return;
        auto rec = std::make_unique<BodyRec>();
        rec->kind = BodyRec::Kind::Rigid;
        rec->rb = r;
        rec->tf = r->transform();
        const btVector3 com = B(Vector3::Scale(r->centerOfMass, rec->tf->lossyScale()));
        rec->comOffset = btTransform(btQuaternion::getIdentity(), com);
        auto compound = std::make_unique<btCompoundShape>();
        PhysicMaterial mat;
        bool first = true;
        for (auto& [c, cs] : colliders_) {
            if (cs.owner != r || !cs.active || cs.trigger) continue;
            auto part = MakeShape(c);
            if (!part) continue;
            btTransform local = cs.relPose;
            local.setOrigin(local.getOrigin() - com);
            compound->addChildShape(local, part.get());
            rec->parts.push_back(std::move(part));
            rec->colliders.push_back(c);
            cs.body = rec.get();
            if (first) mat = c->material, first = false;
        }
        const float mass = r->isKinematic ? 0.f : std::max(1e-4f, r->mass);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            if (compound->getNumChildShapes() > 0)
                compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
        }
        rec->shape = std::move(compound);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rec->shape.get(), inertia);
        info.m_friction = mat.friction;
        info.m_restitution = mat.bounciness;
        info.m_startWorldTransform = TR(rec->tf) * rec->comOffset;
        auto body = std::make_unique<btRigidBody>(info);
        body->setUserPointer(rec.get());
        if (r->isKinematic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        } else {
            body->setLinearVelocity(B(oldV));
            body->setAngularVelocity(B(oldW));
            body->setSleepingThresholds(0.05f, 0.05f);
        }
        if (!r->useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rec->syncedVersion = rec->tf->version();
        rec->movedAt = gStep + 1;
        rec->obj = std::move(body);
        world_->addRigidBody(rec->body());
        if (!r->useGravity) rec->body()->setGravity(btVector3(0, 0, 0));
        bodies_.push_back(std::move(rec));
        rs.body = bodies_.back().get();
    }

    void DestroyRigid(RigidState& rs) {
        if (!rs.body) return;
        // The colliders must forget the record before it is freed, or their pointers would dangle.
        for (auto& [c, cs] : colliders_)
            if (cs.body == rs.body) cs.body = nullptr;
        DestroyBody(rs.body);
        rs.body = nullptr;
    }

    void DestroyBody(BodyRec* b) {
        std::erase_if(rayCaches_, [&](const auto& e) { return e.first.second == b->obj.get(); });
        if (auto* body = b->body())
            world_->removeRigidBody(body);
        else
            world_->removeCollisionObject(b->obj.get());
        auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](auto& p) { return p.get() == b; });
        if (it != bodies_.end()) bodies_.erase(it);
    }

    void DetachCollider(Collider* c, ColliderState& cs) {
        if (cs.group) return LeaveGroup(c, cs);
        if (!cs.body) return;
        if (cs.body->kind == BodyRec::Kind::Rigid) {
            // The Bullet child stays until the rebuild at the next step; hits on it name nobody.
            std::replace(cs.body->colliders.begin(), cs.body->colliders.end(), c, static_cast<Collider*>(nullptr));
            if (auto* rs = Find(cs.body->rb)) rs->dirty = true;
        } else {
            DestroyBody(cs.body);
        }
        cs.body = nullptr;
    }

    void ApplyForces(float dt) {
        for (auto& b : bodies_) {
            if (b->kind != BodyRec::Kind::Rigid || b->rb->isKinematic) continue;
            Rigidbody* r = b->rb;
            btRigidBody* body = b->body();
            btVector3 v = body->getLinearVelocity(), w = body->getAngularVelocity();
            bool wake = false;
            // A written velocity replaces Bullet's, then the gathered changes are added: setting 5
            // and adding a change of 2 gives 7, whichever call came first.
            if (r->velocityWritten_) v = B(r->velocity_), wake = true;
            if (r->angularWritten_) w = B(r->angularVelocity_), wake = true;
            if (!(r->pendingDeltaV_ == Vector3::zero()) || !(r->pendingDeltaW_ == Vector3::zero())) {
                v += B(r->pendingDeltaV_);
                w += B(r->pendingDeltaW_);
                wake = true;
            }
            // This form stays above zero for any drag, so damping cannot reverse the motion. Drag
            // 0.5 at dt 0.02 keeps about 99 percent. The clamp covers a negative drag set after
            // Awake.
            v *= 1.f / (1.f + std::max(0.f, r->drag) * dt);
            w *= 1.f / (1.f + std::max(0.f, r->angularDrag) * dt);
            body->setLinearVelocity(v);
            body->setAngularVelocity(w);
            // Has to follow setAngularVelocity, which would overwrite the spin this adds.
            if (!(r->pendingAngImpulse_ == Vector3::zero())) {
                body->applyTorqueImpulse(B(r->pendingAngImpulse_));
                wake = true;
            }
            btVector3 torque = B(r->pendingTorque_);
            if (!(r->pendingAngAccel_ == Vector3::zero())) {
                // The torque for a wanted angular acceleration is inertia times acceleration, and
                // Bullet stores the inverse, which is inverted back. A zero determinant marks an
                // axis that cannot turn, where no inverse exists, so the request is dropped.
                const btMatrix3x3& inv = body->getInvInertiaTensorWorld();
                if (inv.determinant() != 0) torque += inv.inverse() * B(r->pendingAngAccel_);
            }
            if (!(r->pendingForce_ == Vector3::zero()) || !torque.fuzzyZero()) {
                body->applyCentralForce(B(r->pendingForce_));
                body->applyTorque(torque);
                wake = true;
            }
            // Drag alone does not wake a body, so resting bodies can stay asleep.
            if (wake) body->activate(true);
            r->pendingForce_ = r->pendingTorque_ = r->pendingDeltaV_ = r->pendingDeltaW_ = Vector3::zero();
            r->pendingAngImpulse_ = r->pendingAngAccel_ = Vector3::zero();
            r->velocityWritten_ = r->angularWritten_ = false;
        }
    }

    void WriteBack() {
        for (auto& b : bodies_) {
            if (b->kind != BodyRec::Kind::Rigid) continue;
            btRigidBody* body = b->body();
            Rigidbody* r = b->rb;
            r->velocity_ = V(body->getLinearVelocity());
            r->angularVelocity_ = V(body->getAngularVelocity());
            if (r->isKinematic) continue;
            Vector3 pos;
            Quaternion rot;
            PoseOf(*b, pos, rot);
            b->tf->SetPositionAndRotation(pos, rot);
            b->syncedVersion = b->tf->version();
            if (b->stepped) b->toPos = pos, b->toRot = rot;
        }
    }

    // The object's pose for its body's place in the simulation.
    static void PoseOf(const BodyRec& b, Vector3& pos, Quaternion& rot) {
        const btTransform t = b.body()->getWorldTransform() * b.comOffset.inverse();
        pos = V(t.getOrigin());
        rot = Q(t.getRotation()).normalized();
    }

    // Interpolated bodies are shown `f` of the way from their pose before the last step to the one
    // after it. One that game code has placed since keeps that placement, and the next step takes
    // it up as a teleport.
    void ShowBetweenSteps(float f) {
        for (auto& b : bodies_) {
            if (!b->stepped) continue;
            Transform* t = b->tf;
            if (t->version() != b->syncedVersion) {
                b->stepped = b->shown = false;
                continue;
            }
            if (b->rb->isKinematic) {  // game code drives it now, from where the simulation left it
                b->stepped = false;
                continue;
            }
            if (b->shown && b->shownAt == f) continue;  // paused: nothing has moved
            t->SetPositionAndRotation(Vector3::LerpUnclamped(b->fromPos, b->toPos, f),
                                      Quaternion::Lerp(b->fromRot, b->toRot, f));
            b->syncedVersion = t->version();
            b->shown = true;
            b->shownAt = f;
        }
    }

    // Puts shown bodies back where the simulation has them, so steps, rays and game code in them
    // start from the simulated pose, exactly as if nothing had been interpolated.
    void ShowSimulated() {
        for (auto& b : bodies_) {
            if (!b->shown) continue;
            b->shown = false;
            if (b->tf->version() != b->syncedVersion) continue;  // placed by game code: a teleport
            b->tf->SetPositionAndRotation(b->toPos, b->toRot);
            b->syncedVersion = b->tf->version();
        }
    }

    void CollectPairs() {
        current_.clear();
        const int n = dispatcher_->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            auto* A = static_cast<BodyRec*>(m->getBody0()->getUserPointer());
            auto* Bo = static_cast<BodyRec*>(m->getBody1()->getUserPointer());
            if (!A || !Bo) continue;
            const bool trig = A->kind == BodyRec::Kind::Trigger || Bo->kind == BodyRec::Kind::Trigger;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() > (trig ? 0.f : 0.01f)) continue;
                Collider* ca = A->ColliderFor(pt.m_partId0, pt.m_index0);
                Collider* cb = Bo->ColliderFor(pt.m_partId1, pt.m_index1);
                if (!ca || !cb || ca == cb) continue;
                // Triggers pair collider by collider; solid contacts pair body by body, so a car of
                // several colliders hitting a wall is one collision with all its contact points.
                auto side = [&](const BodyRec* r, Collider* c) {
                    return !trig && r->kind == BodyRec::Kind::Rigid ? rigids_.id(r->rb) | (1ull << 63)
                                                                    : colliders_.id(c);
                };
                const uint64_t ia = side(A, ca), ib = side(Bo, cb);
                if (ia == ib) continue;
                const bool swap = ib < ia;
                PairKey key{swap ? ib : ia, swap ? ia : ib, swap ? cb : ca, swap ? ca : cb};
                auto [it, fresh] = current_.try_emplace(key);
                PairState& ps = it->second;
                if (fresh) {
                    ps.a = key.a;
                    ps.b = key.b;
                    ps.trigger = trig;
                    auto* ra = swap ? Bo : A;
                    auto* rb = swap ? A : Bo;
                    const btVector3 p = swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
                    btVector3 va(0, 0, 0), vb(0, 0, 0);
                    if (auto* x = ra->body()) va = ra->preV + ra->preW.cross(p - x->getCenterOfMassPosition());
                    if (auto* x = rb->body()) vb = rb->preV + rb->preW.cross(p - x->getCenterOfMassPosition());
                    ps.relativeVelocity = V(vb - va);
                }
                if (trig) continue;
                // m_normalWorldOnB points from B towards A.
                Vector3 normal = V(pt.m_normalWorldOnB);
                if (swap) normal = -normal;
                ps.contacts.push_back({V((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), normal,
                                       pt.getDistance(), swap ? cb : ca, swap ? ca : cb});
                ps.impulse += normal * pt.getAppliedImpulse();
            }
        }
        stepped_ = true;
    }

    static void Notify(GameObject* g, const std::function<void(Component&)>& fn) {
        if (!g) return;
        // Handlers may add or remove components, which would upset a direct walk over the object's
        // list; a component deleted meanwhile is skipped by the null check.
        std::vector<Ref<Component>> comps;
        for (auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.get()) fn(*c);
    }
    // Every component of the collider's object, and of its body's object when that differs.
    static void NotifySide(Collider* self, const std::function<void(Component&)>& fn) {
        GameObject* g = self->gameObject();
        Notify(g, fn);
        if (Rigidbody* r = self->attachedRigidbody(); r && r->gameObject() != g) Notify(r->gameObject(), fn);
    }
    static Collision MakeCollision(Collider* other, const PairState& ps, bool selfIsA, bool enter) {
        Collision c;
        c.collider = other;
        c.gameObject = other->gameObject();
        c.rigidbody = other->attachedRigidbody();
        c.transform = other->transform();
        // Pairs are stored as a sees them, so for b the velocity, impulse and normals change sign
        // and the two colliders trade places: (0, -5, 0) for a reads (0, 5, 0) for b. An exit
        // carries no contacts.
        c.relativeVelocity = selfIsA ? ps.relativeVelocity : -ps.relativeVelocity;
        c.impulse = selfIsA ? ps.impulse : -ps.impulse;
        if (enter)
            for (auto cp : ps.contacts) {
                if (!selfIsA) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
                c.contacts.push_back(cp);
            }
        return c;
    }
    static void Send(const PairState& ps, bool enter) {
        Collider* a = ps.a.get();
        Collider* b = ps.b.get();
        if (!a || !b) return;
        if (ps.trigger) {
            NotifySide(a, [&](Component& c) { enter ? c.OnTriggerEnter(*b) : c.OnTriggerExit(*b); });
            // Looked up again, because a handler on the first side may have deleted either
            // collider.
            if (Collider* a2 = ps.a.get(); a2 && ps.b.get())
                NotifySide(b, [&](Component& c) { enter ? c.OnTriggerEnter(*a2) : c.OnTriggerExit(*a2); });
        } else {
            const Collision ca = MakeCollision(b, ps, true, enter);
            NotifySide(a, [&](Component& c) { enter ? c.OnCollisionEnter(ca) : c.OnCollisionExit(ca); });
            if (ps.a.get() && ps.b.get()) {
                const Collision cb = MakeCollision(a, ps, false, enter);
                NotifySide(b, [&](Component& c) { enter ? c.OnCollisionEnter(cb) : c.OnCollisionExit(cb); });
            }
        }
    }

    void Deliver() {
        // Since current_ is emptied below, a second call without a step in between would report
        // every live pair as ended.
        if (!stepped_) return;
        stepped_ = false;
        std::vector<PairState> exits, enters;
        for (auto& [k, ps] : live_)
            if (!current_.count(k)) exits.push_back(ps);
        for (auto& [k, ps] : current_)
            if (!live_.count(k)) enters.push_back(ps);
        // The lists are copied and live_ is replaced before anything is sent: a handler that
        // deletes a collider makes EndPairsOfDying edit these maps.
        live_ = std::move(current_);
        current_.clear();
        // Exits go out first, so an object passing from one trigger to the next hears the leave
        // before the enter.
        for (auto& ps : exits) Send(ps, false);
        for (auto& ps : enters) Send(ps, true);
    }

    // A collider is being deleted: the other side hears it leave now, while it still exists.
    void EndPairsOfDying(Collider* c) {
        std::vector<PairState> exits;
        // Both maps are searched, as a collider can be removed between the step and its delivery.
        for (auto* m : {&live_, &current_})
            for (auto it = m->begin(); it != m->end();) {
                auto& cs = it->second.contacts;
                // Contact points hold raw pointers, so even pairs that live on under another
                // collider must drop the points that name this one.
                cs.erase(
                    std::remove_if(cs.begin(), cs.end(),
                                   [&](const ContactPoint& p) { return p.thisCollider == c || p.otherCollider == c; }),
                    cs.end());
                if (it->first.a == c || it->first.b == c) {
                    // Pairs in live_ have had their enter notice and are owed an exit. A pair
                    // found in current_ alone was never announced and vanishes without one.
                    if (m == &live_) exits.push_back(it->second);
                    it = m->erase(it);
                } else {
                    ++it;
                }
            }
        for (auto& ps : exits) {
            Collider* other = ps.a.get() == c ? ps.b.get() : ps.a.get();
            if (!other || !other->gameObject()->isLive()) continue;
            if (other->transform()->root() == c->transform()->root()) continue;  // torn down together
            if (ps.trigger) {
                NotifySide(other, [&](Component& comp) { comp.OnTriggerExit(*c); });
            } else {
                // Chooses the view of the stored pair, so that velocity and impulse have the right
                // sign for the surviving side.
                const bool otherIsA = ps.a.get() == other;
                const Collision col = MakeCollision(c, ps, otherIsA, false);
                NotifySide(other, [&](Component& comp) { comp.OnCollisionExit(col); });
            }
        }
    }

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<World> world_;
    FilterCallback filter_;
    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::vector<std::unique_ptr<StaticGroup>> groups_;  // in the order they were made
    Ordered<Collider*, ColliderState> colliders_;
    Ordered<Rigidbody*, RigidState> rigids_;
    std::unordered_map<const GameObject*, Rigidbody*> owners_;
    bool ownersStale_ = true;  // owners_ is made again after a body comes or goes
    std::map<PairKey, PairState> live_, current_;
    bool stepped_ = false;
    uint64_t version_ = 1;
    // Scratch of RaycastBatch, kept to spare allocations.
    std::vector<CastRay> rays_;
    std::vector<NearestHit> nearest_;
    std::vector<btCollisionObject*> candidates_;
    std::vector<Tri> tris_;
    std::vector<int> reach_;
    // Triangles kept about each caller's rays, by caller and mesh object; a caller gone quiet
    // for a while is forgotten.
    struct KeptTris {
        TriCache cache;
        uint64_t used = 0;
    };
    std::map<std::pair<const void*, const btCollisionObject*>, KeptTris> rayCaches_;
};

// --- components ----------------------------------------------------------------------------

void Collider::Awake() {
    // Checked first, so a rejected collider is not registered. The Bullet body appears at the next
    // Sync, and until then raycasts do not see the collider.
    Validate();
    PhysicsWorld::Get().Register(this);
}
void Rigidbody::Awake() {
    // Negated so that NaN is rejected as well; kinematic bodies must pass too, though their mass
    // is not used until they turn dynamic.
    if (!(mass > 0)) RejectField(*this, "mass", "must be positive, got " + ShowFloat(mass));
    if (!(drag >= 0)) RejectField(*this, "drag", "must not be negative, got " + ShowFloat(drag));
    if (!(angularDrag >= 0)) RejectField(*this, "angularDrag", "must not be negative, got " + ShowFloat(angularDrag));
    PhysicsWorld::Get().Register(this);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                      bool includeTriggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, hit, includeTriggers, nullptr);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                      bool includeTriggers, const GameObject* ignore) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, hit, includeTriggers, ignore);
}
Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Get().SetGravity(g); }
void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(); }
int Physics::RaycastBatch(const RayQuery* rays, int count, int layerMask, RaycastHit* hits, bool includeTriggers,
                          const GameObject* ignore, const void* keep) {
    return PhysicsWorld::Get().RaycastBatch(rays, count, layerMask, hits, includeTriggers, ignore, keep);
}
uint64_t Physics::worldVersion() { return PhysicsWorld::Get().version(); }
std::vector<Collider*> Physics::AllColliders() { return PhysicsWorld::Get().AllColliders(); }

}  // namespace apex
