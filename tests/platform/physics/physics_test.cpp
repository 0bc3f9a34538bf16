/*
 * Drives small scenes through the real game loop in 0.02 s steps and checks what game code can
 * observe of the physics: collision and trigger notices, contacts, ray hits, velocities and
 * transform poses. The fixture gives each test an empty scene, its helpers build boxes and give
 * them bodies, and two recording components write down what happens inside the steps for
 * comparison afterwards. Tests that run a table of cases call SetUp again, or destroy what they
 * made, so that one case leaves nothing for the next. Many expectations compare the whole list of
 * notices, so an extra, missing or reordered notice fails as well. Scenes are laid out with the
 * ground's top at y = 0, from which most expected heights and ray distances follow.
 */
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/app/game_loop.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_io.h"

using namespace apex;

namespace {

// Writes every physics notice it hears as "enter:Name" / "exit:Name" / "hit:Name".
class NoticeLog : public Component {
    APEX_COMPONENT(NoticeLog)
    std::vector<std::string> events;
    // Copies of the collisions, because the notice hands over only a reference; tests look at
    // contacts and relative velocity after the steps are over.
    std::vector<Collision> hits;
    void OnTriggerEnter(Collider& c) override { events.push_back("enter:" + c.gameObject()->name); }
    void OnTriggerExit(Collider& c) override { events.push_back("exit:" + c.gameObject()->name); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit:" + c.gameObject->name);
        hits.push_back(c);
    }
    // Parting from a solid gets its own prefix, "left:", while "exit:" belongs to triggers. A list
    // that equals just "hit:Ground" therefore also proves that the contact was never lost.
    void OnCollisionExit(const Collision& c) override { events.push_back("left:" + c.gameObject->name); }
};

// Where its object is in each physics step, as game code there sees it, and where a ray along X
// 3 m above it meets the trigger it carries there; places it once if asked.
class StepLog : public Component {
    APEX_COMPONENT(StepLog)
    std::vector<Vector3> seen;
    std::vector<float> riderAt;
    // A one-shot order: the next step carries it out and clears it, so later steps leave the
    // object to the simulation.
    std::optional<Vector3> placeAt;
    void FixedUpdate() override {
        const Vector3 p = transform()->position();
        seen.push_back(p);
        RaycastHit hit;
        // The ray covers x from -1000 to 1000 at this object's own z, so objects compared side by
        // side need different z values. A miss is stored as NAN, which is unequal even to itself:
        // two logs that both missed fail an EXPECT_EQ instead of agreeing by accident.
        riderAt.push_back(Physics::Raycast({-1000, p.y + 3, p.z}, {1, 0, 0}, 2000, ~0, hit, true) ? hit.point.x : NAN);
        // Placed only after the pose and the ray are recorded, so this step's entries still show
        // where the object was before the move.
        if (placeAt) transform()->SetPosition(*placeAt), placeAt.reset();
    }
};

// SetUp may be called again in the middle of a test to start a new scene. Pointers to objects of
// the earlier scene must not be used after that.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        SceneManager::Activate(std::make_unique<Scene>("PhysicsTest"));
    }
    void TearDown() override { GameLoop::Reset(); }
    // Each call passes the loop one frame as long as a fixed step, so n counts steps and n * 0.02
    // is the time in seconds: 150 steps are 3 s.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) GameLoop::Step(0.02f);
    }
    // `size` is the full edge length and `pos` the centre: a ground at y = -0.5 with height 1 has
    // its top at 0, and a 1 m crate rests on it at y = 0.5. Without a Body the box is static.
    static GameObject* Box(const char* name, Vector3 pos, Vector3 size, bool trigger = false, int layer = 0) {
        GameObject* g = GameObject::Create(name);
        g->layer = layer;
        g->transform()->SetPosition(pos);
        auto* b = g->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return g;
    }
    // Adds the body to an object that may carry its colliders itself or on its children. Tests
    // move kinematic ones through the transform; the others are left to gravity and contacts.
    static Rigidbody* Body(GameObject* g, float mass, bool kinematic = false) {
        auto* r = g->AddComponent<Rigidbody>();
        r->mass = mass;
        r->isKinematic = kinematic;
        return r;
    }
};

TEST_F(PhysicsTest, FallingBoxRestsOnGroundAndReportsTheImpact) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
    auto* groundLog = ground->AddComponent<NoticeLog>();
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    Body(crate, 10);
    auto* log = crate->AddComponent<NoticeLog>();
    // The 2.5 m fall takes about 0.7 s, which leaves over 2 s of the 3 s for the crate to settle
    // before its height is read.
    Steps(150);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
    // Has to be an ASSERT: `front()` on an empty vector is undefined, so the test must stop here
    // if no hit came.
    ASSERT_FALSE(log->hits.empty());
    EXPECT_EQ(log->events.front(), "hit:Ground");
    EXPECT_EQ(groundLog->events.front(), "hit:Crate");
    const Collision& c = log->hits.front();
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].point.y, 0.f, 0.1f);
    // The normal points at the object that receives the notice. The crate's log sees +y; a log on
    // the ground sees -y for the same kind of touch, as the cart test below expects.
    EXPECT_GT(c.contacts[0].normal.y, 0.9f);  // from the ground towards the crate
    // Dropped 2.5 m: about 7 m/s at impact, the ground moving up relative to the crate.
    EXPECT_NEAR(c.relativeVelocity.magnitude(), 7.f, 1.f);
    EXPECT_GT(c.relativeVelocity.y, 0.f);
}

TEST_F(PhysicsTest, MaterialsSetBounceAndSlide) {
    struct Case {
        PhysicMaterial material;  // on both the ground and the body
        bool bounces, slides;
    };
    // The braces fill friction first, then bounciness. The first case neither bounces nor slides;
    // each of the others changes one property, so a mix-up of the two would show.
    for (const Case c :
         {Case{{0.6f, 0.f}, false, false}, Case{{0.6f, 0.9f}, true, false}, Case{{0.f, 0.f}, false, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << "friction " << c.material.friction << ", bounciness " << c.material.bounciness);
        SetUp();
        GameObject* ground = Box("Ground", {0, -0.5f, 0}, {400, 1, 400});
        ground->GetComponent<BoxCollider>()->material = c.material;
        GameObject* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition({0, 5, 0});
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->material = c.material;
        Body(ball, 1);
        // `lowest` starts above the drop height of 5 and `reboundPeak` below any height reached,
        // so the first samples replace them.
        float lowest = 10, reboundPeak = 0;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            const float y = ball->transform()->position().y;
            lowest = std::min(lowest, y);
            // The peak counts only from the first landing on. Without this flag the drop itself,
            // which starts at y = 5, would pass for a rebound above 2 m.
            if (y < 0.6f) landed = true;
            if (landed) reboundPeak = std::max(reboundPeak, y);
        }
        EXPECT_LT(lowest, 0.6f);
        EXPECT_EQ(reboundPeak > 2.f, c.bounces) << reboundPeak;
        // Now a crate shoved along the ground.
        GameObject* crate = Box("Crate", {50, 0.5f, 0}, {1, 1, 1});
        crate->GetComponent<BoxCollider>()->material = c.material;
        Rigidbody* rb = Body(crate, 10);
        // Lets the crate settle on the ground before the shove, so that the slide starts from a
        // resting contact.
        Steps(10);
        rb->SetVelocity({5, 0, 0});
        Steps(100);
        // The crate has had 2 s since the shove at 5 m/s. Staying above 4 m/s means it lost less
        // than 0.5 m/s per second, which only the frictionless pair should manage. It travels at
        // most 10 m, well inside the 400 m ground.
        EXPECT_EQ(rb->velocity().x > 4.f, c.slides) << rb->velocity().x;
    }
}

TEST_F(PhysicsTest, ABodyOfSeveralCollidersMakesOneCollision) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
    auto* groundLog = ground->AddComponent<NoticeLog>();
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->SetPosition({0, 1, 0});
    Body(cart, 20);
    auto* cartLog = cart->AddComponent<NoticeLog>();
    // The cart has no collider of its own. The two feet become its children and together form the
    // body's shape, so their touches are reported to the cart's object and not to the feet.
    for (float x : {-1.f, 1.f}) {
        GameObject* foot = Box(x < 0 ? "FootL" : "FootR", {x, 0.6f, 0}, {0.5f, 0.2f, 0.5f});
        foot->transform()->SetParent(cart->transform());
    }
    Steps(100);
    // Both feet land, yet the list must hold a single entry: no second hit for the other foot, and
    // no "left:" during the 2 s.
    EXPECT_EQ(cartLog->events, std::vector<std::string>{"hit:Ground"});
    ASSERT_EQ(groundLog->hits.size(), 1u);
    const Collision& c = groundLog->hits[0];
    bool left = false, right = false;
    for (const ContactPoint& p : c.contacts) {
        // `thisCollider` belongs to the object that hears the notice, here the ground, and
        // `otherCollider` names the foot. That is how a receiver can tell which part of a compound
        // body touched it.
        EXPECT_EQ(p.thisCollider, ground->GetComponent<BoxCollider>());
        left = left || p.otherCollider->gameObject()->name == "FootL";
        right = right || p.otherCollider->gameObject()->name == "FootR";
        EXPECT_LT(p.normal.y, -0.9f) << "from the cart towards the ground";
    }
    EXPECT_TRUE(left && right) << "both feet's contacts in the one collision";
}

TEST_F(PhysicsTest, RaycastsRespectMasksTriggersAndTheCaster) {
    const int road = Layers::NameToLayer("Road"), car = Layers::NameToLayer("Car");
    Box("Road", {0, -0.5f, 0}, {20, 1, 20}, false, road);
    Box("Zone", {0, 2, 0}, {4, 1, 4}, true, 0);
    GameObject* self = Box("Self", {0, 5, 0}, {1, 1, 1}, false, car);
    Body(self, 1, true);
    Steps(1);
    struct Case {
        const char* what;
        // Bit n stands for layer n, so `1 << road` keeps only the road, its complement drops only
        // the road, and ~0 keeps every layer.
        int mask;
        bool triggers;
        const GameObject* ignore;
        const char* expect;  // null: no hit
        // Zero means that the distance isn't checked. The others are measured down from y = 6: the
        // zone's top is at 2.5, giving 3.5, and the road's top is at 0, giving 6.
        float distance;
    };
    const Case cases[] = {
        {"everything but triggers hits the caster first", ~0, false, nullptr, "Self", 0.f},
        {"the caster skipped, triggers skipped", ~0, false, self, "Road", 6.f},
        {"triggers included", ~0, true, self, "Zone", 3.5f},
        {"road masked out", ~(1 << road), false, self, nullptr, 0},
        {"only the road", 1 << road, true, nullptr, "Road", 6.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool got = Physics::Raycast({0, 6, 0}, {0, -1, 0}, 100, c.mask, hit, c.triggers, c.ignore);
        ASSERT_EQ(got, c.expect != nullptr);
        // A miss was expected here, so there is no hit to look into.
        if (!got) continue;
        EXPECT_EQ(hit.gameObject()->name, c.expect);
        if (c.distance > 0) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        }
        EXPECT_GT(hit.normal.y, 0.99f);
    }
    RaycastHit hit;
    // A 2 m ray from y = 6 ends at y = 4, far above the road's top at 0. The mask leaves out the
    // other two boxes, so neither can supply a hit in its place.
    EXPECT_FALSE(Physics::Raycast({0, 6, 0}, {0, -1, 0}, 2.f, 1 << road, hit)) << "beyond maxDistance";
}

// Static meshes answer rays together, also when they share one tree under one root: each hit
// still names its own collider, and a mesh that is moved, switched off or destroyed is found
// where it is, or not at all.
TEST_F(PhysicsTest, RaysNameTheStaticMeshTheyHit) {
    const int road = Layers::NameToLayer("Road"), scene = Layers::NameToLayer("Scene");
    GameObject* track = GameObject::Create("Track");
    // Makes a 10 m square of two triangles centred on the object. In this winding the cross
    // product of the first two edges points up, towards the rays that come from above.
    auto floor = [track](const char* name, float y, int layer) {
        GameObject* g = GameObject::Create(name, track);
        g->layer = layer;
        g->transform()->SetPosition({0, y, 0});
        g->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
        return g;
    };
    GameObject* upper = floor("Upper", 2, scene);
    GameObject* lower = floor("Lower", 0, road);
    Steps(1);
    // Turns an answer into one string, name and distance rounded to whole metres, or "-" for a
    // miss. The ray starts at y = 10, so a mesh at y = 2 reads "@8" and one at y = 5 reads "@5".
    auto down = [](int mask) {
        RaycastHit hit;
        if (!Physics::Raycast({1, 10, 1}, {0, -1, 0}, 100, mask, hit)) return std::string("-");
        return hit.gameObject()->name + "@" + std::to_string(static_cast<int>(std::lround(hit.distance)));
    };
    EXPECT_EQ(down(~0), "Upper@8");
    EXPECT_EQ(down(1 << road), "Lower@10") << "the nearer mesh is on a masked layer";
    upper->transform()->SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(down(~0), "Upper@5") << "moved";
    // The square now spans x from 35 to 45 and the ray stays at x = 1, so the lower mesh must show
    // through where the upper one covered it.
    upper->transform()->SetPosition({40, 5, 0});
    Steps(1);
    EXPECT_EQ(down(~0), "Lower@10") << "moved away";
    lower->SetActive(false);
    Steps(1);
    EXPECT_EQ(down(~0), "-") << "switched off";
    lower->SetActive(true);
    Steps(1);
    EXPECT_EQ(down(~0), "Lower@10");
    // Destruction at once must reach ray answers without a step in between. The moves and switches
    // above are each followed by a step before the rays are cast.
    DestroyImmediate(lower);
    EXPECT_EQ(down(~0), "-") << "destroyed, before the next step";
    Steps(1);
    EXPECT_EQ(down(~0), "-");
    upper->transform()->SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(down(~0), "Upper@5") << "the moved mesh, on its own since";
}

// A track's meshes under one root: a body meets the road and the wall as two colliders, each
// with its own contacts, and a mesh of another material keeps its own friction.
TEST_F(PhysicsTest, StaticMeshesUnderOneRootStayTheirOwnColliders) {
    GameObject* track = GameObject::Create("Track");
    auto mesh = [track](const char* name, std::vector<Vector3> corners, PhysicMaterial material) {
        GameObject* g = GameObject::Create(name, track);
        auto* m = g->AddComponent<MeshCollider>();
        m->SetMesh(std::move(corners), {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3});  // both faces
        m->material = material;
        return g;
    };
    GameObject* road = mesh("Road", {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}}, {});
    // An upright sheet without thickness at x = 3, 3 m high. With its triangles given in both
    // windings it has a face towards the cart.
    GameObject* wall = mesh("Wall", {{3, 0, -20}, {3, 0, 20}, {3, 3, 20}, {3, 3, -20}}, {});
    mesh("Ice", {{-20, 0, 30}, {20, 0, 30}, {20, 0, 70}, {-20, 0, 70}}, {0.f, 0.f});
    auto* roadLog = road->AddComponent<NoticeLog>();
    auto* wallLog = wall->AddComponent<NoticeLog>();

    // The cart's underside starts 0.1 m above the road and its front at x = 2.5, half a metre
    // short of the wall. The first 20 steps let it land before it is pushed.
    GameObject* cart = Box("Cart", {1.5f, 0.6f, 0}, {2, 1, 2});
    Rigidbody* rb = Body(cart, 10);
    auto* cartLog = cart->AddComponent<NoticeLog>();
    Steps(20);
    // Unhindered, 3 m/s over 30 steps would carry the cart 1.8 m, to x = 3.3. Its half length of 1
    // m against the wall at x = 3 stops it near x = 2, and the 2.2 below allows a little give.
    rb->SetVelocity({3, 0, 0});
    Steps(30);
    // A set, because the cart may lose and regain a contact. What counts is that both meshes were
    // met under their own names, not how often.
    std::set<std::string> met;
    for (const std::string& e : cartLog->events)
        if (e.starts_with("hit:")) met.insert(e);
    EXPECT_EQ(met, (std::set<std::string>{"hit:Road", "hit:Wall"}));
    ASSERT_FALSE(roadLog->hits.empty());
    ASSERT_FALSE(wallLog->hits.empty());
    for (const ContactPoint& p : wallLog->hits[0].contacts) {
        EXPECT_EQ(p.thisCollider, wall->GetComponent<MeshCollider>());
        EXPECT_GT(p.normal.x, 0.9f) << "from the wall towards the cart";
    }
    EXPECT_LT(cart->transform()->position().x, 2.2f) << "held by the wall";

    struct Case {
        const char* what;
        float z;
        bool slides;
    };
    // The same crate and shove on two meshes of one root: z = -10 lies on the road, which spans
    // -20 to 20, and z = 50 on the ice, which spans 30 to 70. At 5 m/s for 2 s neither crate can
    // run off its mesh, and x = -10 keeps both away from the cart.
    for (const Case& c : {Case{"on the road", -10, false}, Case{"on the ice", 50, true}}) {
        SCOPED_TRACE(c.what);
        GameObject* crate = Box("Crate", {-10, 0.5f, c.z}, {1, 1, 1});
        Rigidbody* body = Body(crate, 10);
        Steps(10);
        body->SetVelocity({0, 0, 5});
        Steps(100);
        EXPECT_EQ(body->velocity().z > 4.f, c.slides) << body->velocity().z;
        DestroyImmediate(crate);
    }
}

// A box at rest on a mesh, tilted and turned, and on a mesh whose faces point either way: the
// triangles it touches must all reach the contact test, or it sinks in or slides off.
TEST_F(PhysicsTest, BoxesRestOnMeshesWhateverTheirSlopeTurnAndFacing) {
    struct Case {
        float slope, yaw;
        bool facesDown;
    };
    // With friction 1 on both sides even the steepest slope should hold: the tangent of 35 degrees
    // is about 0.7.
    for (const Case& c : {Case{0, 0, false}, Case{0, 30, true}, Case{20, 35, false}, Case{20, 35, true},
                          Case{35, 80, false}, Case{-25, 10, true}}) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << " yaw " << c.yaw << (c.facesDown ? " down" : ""));
        GameObject* track = GameObject::Create("Track");
        GameObject* ramp = GameObject::Create("Ramp", track);
        const Quaternion tilt = Quaternion::Euler(c.slope, 0, 0);
        ramp->transform()->SetRotation(tilt);
        auto* mesh = ramp->AddComponent<MeshCollider>();
        // Triangles of a few metres, so the box stands over several of them and their edges.
        std::vector<Vector3> v;
        std::vector<int> t;
        // Seven by seven vertices 2 m apart give a 12 m square centred on the ramp's origin, with
        // 36 cells of two triangles each.
        for (int z = -3; z <= 3; ++z)
            for (int x = -3; x <= 3; ++x) v.push_back({x * 2.f, 0, z * 2.f});
        for (int z = 0; z < 6; ++z)
            for (int x = 0; x < 6; ++x) {
                // Corners of one cell in row order, with seven vertices to a row. For z = 1, x = 2
                // they are a = 9, b = 10, d = 16 and e = 17.
                const int a = z * 7 + x, b = a + 1, d = a + 7, e = d + 1;
                // Both lists cut the cell along the same diagonal, a to e. Swapping the last two
                // corners of each triangle reverses its winding, and with it the side it faces,
                // without changing its shape.
                for (int i : c.facesDown ? std::vector<int>{a, b, e, a, e, d} : std::vector<int>{a, e, b, a, d, e})
                    t.push_back(i);
            }
        mesh->SetMesh(v, t);
        mesh->material = {1.f, 0.f};
        const Vector3 normal = tilt * Vector3::up();
        // Measured along the slope's normal, the centre starts 0.35 m out. Half the box's height
        // is 0.3, so it drops only 0.05 m and any large shift later is sliding. The second term
        // moves it within the slope's plane, off the centre vertex.
        GameObject* crate = Box("Crate", normal * 0.35f + tilt * Vector3{0.7f, 0, 0.3f}, {1.2f, 0.6f, 2.f});
        // The turn is applied first and the tilt after it, so the box turns about the slope's
        // normal and its underside stays flush with the mesh. The other order would leave it
        // standing on an edge or corner.
        crate->transform()->SetRotation(tilt * Quaternion::Euler(0, c.yaw, 0));
        crate->GetComponent<BoxCollider>()->material = {1.f, 0.f};
        Body(crate, 20);
        const Vector3 start = crate->transform()->position();
        Steps(100);
        const Vector3 p = crate->transform()->position();
        // The slope passes through the origin, so this dot product is the centre's height above
        // it: half of 0.6 when the box lies flat, less if it sinks in.
        EXPECT_NEAR(Vector3::Dot(p, normal), 0.3f, 0.03f) << "resting on its face";
        EXPECT_LT(Vector3::Distance(p, start), 0.1f) << "held by friction";
        DestroyImmediate(crate);
        DestroyImmediate(track);
        // The cases share one scene, so both objects are destroyed and a step runs before the next
        // ramp is built in the same place.
        Steps(1);
    }
}

// Rays cast together answer as each would alone: the nearest of two overlapping meshes, a body
// resting on them, a trigger only when asked, the caster skipped, and rays that are no rays.
TEST_F(PhysicsTest, RaysCastTogetherAnswerAsEachAlone) {
    const int road = Layers::NameToLayer("Road"), scene = Layers::NameToLayer("Scene");
    const int car = Layers::NameToLayer("Car");
    // A low four-sided pyramid: the corners at height 0, the middle at 0.4. The object is also
    // turned by 30 and tilted by 4 degrees, so its faces have different normals and none lines up
    // with the axes.
    auto mesh = [](const char* name, Vector3 at, float half, int layer) {
        GameObject* g = GameObject::Create(name);
        g->layer = layer;
        g->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, 30, 4));
        g->AddComponent<MeshCollider>()->SetMesh(
            {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}, {0, 0.4f, 0}},
            {0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0});
        return g;
    };
    mesh("Floor", {0, 0, 0}, 20, road);
    mesh("Ledge", {3, 0.2f, 1}, 2, scene);
    Box("Block", {-5.5f, 0.5f, 0}, {1.5f, 1, 1.5f}, false, scene);
    Box("Zone", {0, 1.5f, -5}, {3, 1, 3}, true, 0);
    GameObject* self = Box("Self", {0, 1, 0}, {2, 0.5f, 4}, false, car);
    Body(self, 1, true);
    GameObject* other = Box("Other", {5, 1, -5}, {2, 0.5f, 4}, false, car);
    Body(other, 1, true);
    Steps(1);

    std::vector<RayQuery> rays;
    // Nine values of x by seven of z make 63 slanting rays from y = 2.5. Their direction isn't of
    // unit length, so the batch must treat it, and the 3 m limit, just as the single cast does.
    for (float x = -7; x <= 7; x += 1.75f)
        for (float z = -6; z <= 3; z += 1.5f) rays.push_back({{x, 2.5f, z}, {0.05f, -1, 0.1f}, 3.f});
    rays.push_back({{-20, 1, 1}, {1, -0.02f, 0}, 60.f});  // across everything
    // Starts at the centre of Self. For this ray and the next no fixed answer is written down; the
    // batch only has to agree with the single cast.
    rays.push_back({{0, 1, 0}, {0, -1, 0}, 0.f});         // no length
    rays.push_back({{0, 1, 0}, {0, 0, 0}, 5.f});          // no direction
    struct Case {
        const char* what;
        int mask;
        bool triggers;
        const GameObject* ignore;
        // Guards against empty agreement. If both ways of casting missed something the comparison
        // would still hold, but then a name would be absent from this set.
        std::set<std::string> met;  // what the rays hit between them
    };
    const Case cases[] = {
        {"all but triggers", ~0, false, nullptr, {"Floor", "Ledge", "Block", "Self", "Other"}},
        {"the caster skipped, triggers in", ~0, true, self, {"Floor", "Ledge", "Block", "Zone", "Other"}},
        {"the road alone", 1 << road, false, self, {"Floor"}},
        {"cars and scenery", (1 << car) | (1 << scene), false, self, {"Ledge", "Block", "Other"}},
    };
    // Reused by all cases, so entries still hold the last case's hits when a new batch starts. The
    // batch must clear the collider of a ray that misses, or the null check below fails.
    std::vector<RaycastHit> hits(rays.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Returns how many rays hit, not the number cast; it is compared with the count from the
        // single casts.
        const int found = Physics::RaycastBatch(rays.data(), static_cast<int>(rays.size()), c.mask, hits.data(),
                                                c.triggers, c.ignore);
        int alone = 0;
        std::set<std::string> names;
        for (size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE("ray " + std::to_string(i));
            RaycastHit one;
            const bool got = Physics::Raycast(rays[i].origin, rays[i].direction, rays[i].maxDistance, c.mask, one,
                                              c.triggers, c.ignore);
            alone += got;
            ASSERT_EQ(hits[i].collider != nullptr, got);
            if (!got) continue;
            names.insert(one.gameObject()->name);
            EXPECT_EQ(hits[i].collider, one.collider);
            EXPECT_NEAR(hits[i].distance, one.distance, 1e-5f);
            EXPECT_NEAR((hits[i].point - one.point).magnitude(), 0.f, 1e-4f);
            EXPECT_NEAR(Vector3::Dot(hits[i].normal, one.normal), 1.f, 1e-4f);
        }
        EXPECT_EQ(found, alone);
        EXPECT_EQ(names, c.met);
    }
}

// A strip of ground 130 m long in half-metre cells, under one root as a track's meshes are;
// `bumps` scales its hills.
GameObject* Strip(float bumps, int layer = 0) {
    GameObject* root = GameObject::Create("Circuit");
    GameObject* g = GameObject::Create("Strip", root);
    g->layer = layer;
    std::vector<Vector3> v;
    std::vector<int> t;
    // Cells, not vertices: there is one vertex more each way, 261 by 25, and the cells make 12480
    // triangles. The strip covers x from -5 to 125 and z from -6 to 6.
    constexpr int nx = 260, nz = 24;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) {
            const float px = -5 + x * 0.5f, pz = -6 + z * 0.5f;
            // With `bumps` at 0 the strip is flat at y = 0; at 1 it stays within 0.5 m of that. A
            // negative value turns hills into hollows.
            v.push_back({px, bumps * (0.3f * std::sin(px * 1.3f) + 0.2f * std::cos(pz * 1.7f)), pz});
        }
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // The row stride is nx + 1 = 261, so the cell at z = 1, x = 2 has a = 263, b = 264, d
            // = 524 and e = 525. Using nx here would join vertices of different columns.
            const int a = z * (nx + 1) + x, b = a + 1, d = a + nx + 1, e = d + 1;
            for (int i : {a, e, b, a, d, e}) t.push_back(i);
        }
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->SetMesh(v, t);
    mesh->material = {0.f, 0.f};
    return g;
}

// A caster's rays about it, cast again step after step as it drives on, backs up, slides aside
// and jumps: each answers as it would alone, also after the ground is remade under it.
TEST_F(PhysicsTest, RaysCastTogetherKeepAnsweringAsTheCasterMoves) {
    const int road = Layers::NameToLayer("Road"), car = Layers::NameToLayer("Car");
    GameObject* ground = Strip(1, road);
    GameObject* self = Box("Self", {0, 1, 0}, {2, 0.5f, 4}, false, car);
    Body(self, 1, true);
    Steps(1);
    std::vector<Vector3> path;
    Vector3 at{0, 0, 0};
    // `at` is captured by reference and carries on from leg to leg, so each call continues where
    // the last one ended. The stored points are at ground level, y = 0.
    auto drive = [&](int steps, Vector3 by) {
        for (int i = 0; i < steps; ++i) path.push_back(at += by);
    };
    drive(40, {0.8f, 0, 0.02f});  // on at race speed
    drive(15, {-1.1f, 0, 0});     // back
    drive(10, {0, 0, 0.3f});      // aside
    // From x = 15.5 straight to 60.5, far from everything the rays met just before. The last leg
    // then ends at x = 108.5, so every ray on the way is still over the strip.
    drive(1, {45, 0, -3});        // a jump
    drive(30, {1.6f, 0, 0});      // on, faster
    // The jump is step 65, so this falls on the fifth step of the last leg, with the caster in
    // full motion.
    const size_t remake = 70;     // the ground is remade under it here
    for (size_t step = 0; step < path.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step == remake) {
            ground->SetActive(false);
            // Strip returns the child that holds the mesh, so the root has to be looked up.
            // Destroying only the child would leave an empty root behind.
            DestroyImmediate(ground->transform()->root()->gameObject());
            // The factor -1.5 turns the hills over and makes them half as high again, so an answer
            // remembered from the old mesh would show up as a wrong distance.
            ground = Strip(-1.5f, road);
        }
        self->transform()->SetPosition(path[step] + Vector3{0, 1.5f, 0});
        Steps(1);
        std::vector<RayQuery> rays;
        for (float dx : {-1.3f, 1.3f})
            for (float dz : {-0.8f, 0.8f}) rays.push_back({path[step] + Vector3{dx, 1.5f, dz}, {0, -1, 0.02f}, 3.f});
        std::vector<RaycastHit> hits(rays.size());
        // `self` is passed twice, once in the place of `ignore` and once more as an argument the
        // single casts below don't get. That extra argument must not change any answer.
        Physics::RaycastBatch(rays.data(), static_cast<int>(rays.size()), ~0, hits.data(), false, self, self);
        for (size_t i = 0; i < rays.size(); ++i) {
            RaycastHit one;
            // A hit is required, not just agreement. Rays start at y = 1.5 and are 3 m long, while
            // the deepest hollow is 0.75 m below zero, so there is ground within reach at each
            // step.
            ASSERT_TRUE(Physics::Raycast(rays[i].origin, rays[i].direction, rays[i].maxDistance, ~0, one, false, self));
            ASSERT_EQ(hits[i].collider, one.collider) << "ray " << i;
            ASSERT_NEAR(hits[i].distance, one.distance, 1e-5f) << "ray " << i;
        }
    }
}

// A body sliding fast over a finely cut mesh meets the triangles wherever it goes: on, back,
// and after a jump far along it never sinks in (it may hop on the triangles' edges).
TEST_F(PhysicsTest, ABodySlidingFastStaysOnAFinelyCutMesh) {
    Strip(0);
    // Half its height is 0.3, so it starts just touching the flat strip. The limit of 0.25 used
    // below allows it to sink 5 cm.
    GameObject* crate = Box("Crate", {2, 0.3f, 0}, {1.2f, 0.6f, 2.f});
    crate->GetComponent<BoxCollider>()->material = {0.f, 0.f};
    Rigidbody* rb = Body(crate, 20);
    Steps(20);
    // At 50 m/s the crate covers 1 m in a step, two whole cells. The legs of at most 36 m forward,
    // 24 m back and 40 m forward stay inside the strip, so it can't fall off an end.
    for (const auto& [speed, steps] : {std::pair{30.f, 60}, std::pair{-40.f, 30}, std::pair{50.f, 40}}) {
        SCOPED_TRACE(speed);
        const float x0 = crate->transform()->position().x;
        rb->SetVelocity({speed, 0, 0});
        for (int i = 0; i < steps; ++i) {
            Steps(1);
            const Vector3 p = crate->transform()->position();
            ASSERT_GT(p.y, 0.25f) << "step " << i << ", at x " << p.x;
        }
        // The product is positive when the distance covered has the sign of the speed, so one
        // check serves both directions.
        EXPECT_GT((crate->transform()->position().x - x0) * speed, 0.f) << "it slid on";
    }
    // Cleared first, so that after the jump the crate only has to rest where it was put, with no
    // speed left over from the last leg.
    rb->SetVelocity(Vector3::zero());
    crate->transform()->SetPosition({110, 0.3f, 0});
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        ASSERT_GT(crate->transform()->position().y, 0.25f) << "step " << i << " after a jump";
    }
}

TEST_F(PhysicsTest, TriggerPairsEnterOnceAndLeaveWhenSeparated) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* zoneLog = zone->AddComponent<NoticeLog>();
    GameObject* probe = Box("Probe", {-10, 0, 0}, {1, 1, 1});
    Body(probe, 1, true);
    auto* probeLog = probe->AddComponent<NoticeLog>();
    // The boxes overlap while |x| < 2.5, half of 4 plus half of 1. The sweep moves by 0.5 m, so
    // the probe spends several steps inside, from x = -2 to 2, and must not be announced again on
    // any of them.
    for (int i = 0; i <= 40; ++i) {  // kinematic sweep from x = -10 to +10
        probe->transform()->SetPosition({-10.f + i * 0.5f, 0, 0});
        Steps(1);
    }
    Steps(2);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Probe", "exit:Probe"}));
    EXPECT_EQ(probeLog->events, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsTest, NoticesReachDisabledComponentsToo) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* asleep = zone->AddComponent<NoticeLog>();
    // Switched off before the first step, so both notices come while the component is disabled.
    asleep->SetEnabled(false);
    GameObject* probe = Box("Probe", {-10, 0, 0}, {1, 1, 1});
    Body(probe, 1, true);
    for (int i = 0; i <= 40; ++i) {
        probe->transform()->SetPosition({-10.f + i * 0.5f, 0, 0});
        Steps(1);
    }
    Steps(2);
    EXPECT_EQ(asleep->events, (std::vector<std::string>{"enter:Probe", "exit:Probe"}));
}

TEST_F(PhysicsTest, ATriggerRidesOnItsBodyAndOutlivesIt) {
    Box("Wall", {0, 0, 0}, {1, 4, 4});
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({-10, 0, 0});
    // The car has a body but no collider. The sensor, parented to it below, is all that can touch
    // anything.
    Rigidbody* rb = Body(car, 1, true);
    GameObject* sensor = Box("Sensor", {-10, 0, 0}, {2, 2, 2}, true);
    sensor->transform()->SetParent(car->transform());
    auto* carLog = car->AddComponent<NoticeLog>();  // the body's object hears its trigger's notices
    for (int i = 0; i <= 40; ++i) {
        car->transform()->SetPosition({-10.f + i * 0.5f, 0, 0});
        Steps(1);
    }
    Steps(2);
    EXPECT_EQ(carLog->events, (std::vector<std::string>{"enter:Wall", "exit:Wall"}));
    Destroy(rb);
    Steps(1);
    // The sweep ended at x = 10, clear of the wall. Here the sensor is put right into it, so a
    // pair that could still report would add an "enter:Wall".
    car->transform()->SetPosition({0, 0, 0});  // a bare trigger over a static wall: no rigid body, no notice
    Steps(3);
    EXPECT_EQ(carLog->events.size(), 2u);
    RaycastHit hit;
    // x = 0.8 lies outside the wall, which ends at 0.5, but inside the sensor, which ends at 1.
    // Nearer the middle the wall's higher top would be hit first.
    ASSERT_TRUE(Physics::Raycast({0.8f, 10, 0}, {0, -1, 0}, 20, ~0, hit, true));
    EXPECT_EQ(hit.gameObject()->name, "Sensor") << "still in the world, now static";
    EXPECT_NEAR(hit.point.y, 1.f, 1e-3f);
}

TEST_F(PhysicsTest, AParkedTriggerStaysInsideUntilEitherSideMoves) {
    // A trigger on a kinematic body resting in static geometry (an obstacle on the road): one
    // enter, no flicker while nothing moves, and a leave however the pair comes apart.
    struct Case {
        const char* moved;  // "Obstacle" or "Road"
        bool syncNow;       // moved between frames with Physics::SyncTransforms, not at a step
    } cases[] = {{"Obstacle", false}, {"Obstacle", true}, {"Road", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.moved) + (k.syncNow ? ", synced at once" : ""));
        SetUp();
        GameObject* road = Box("Road", {0, -0.5f, 0}, {20, 1, 20});
        GameObject* obstacle = GameObject::Create("Obstacle");
        // The trigger's underside is at y = -0.2, so it reaches 0.2 m into the road. The body is
        // kinematic, so gravity doesn't pull it down.
        obstacle->transform()->SetPosition({0, 0.3f, 0});
        Body(obstacle, 15, true);
        auto* zone = obstacle->AddComponent<BoxCollider>();
        zone->size = {1, 1, 1};
        zone->isTrigger = true;
        auto* log = obstacle->AddComponent<NoticeLog>();
        Steps(50);
        EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Road"}));
        // Wrapped in std::string because == on two char pointers would compare addresses and not
        // the text.
        GameObject* mover = std::string(k.moved) == "Road" ? road : obstacle;
        // The road goes down 5 m or the obstacle up 5 m, so the pair comes apart the same way
        // whichever side moves. The same offset is taken off again further down to bring it back
        // together.
        mover->transform()->SetPosition(mover->transform()->position() +
                                        Vector3{0, 5, 0} * (mover == road ? -1.f : 1.f));
        // Hands the move to the physics before the step does. The exit must still arrive, and just
        // once.
        if (k.syncNow) Physics::SyncTransforms();
        Steps(2);
        EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Road", "exit:Road"}));
        mover->transform()->SetPosition(mover->transform()->position() -
                                        Vector3{0, 5, 0} * (mover == road ? -1.f : 1.f));
        Steps(2);
        EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Road", "exit:Road", "enter:Road"}));
    }
}

TEST_F(PhysicsTest, LeavingATriggerByDeactivationOrDestruction) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        SetUp();
        GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        auto* zoneLog = zone->AddComponent<NoticeLog>();
        GameObject* probe = Box("Probe", {0, 0, 0}, {1, 1, 1});
        Body(probe, 1, true);
        Steps(3);
        // The probe is created inside the zone and never moves, so overlap alone must bring the
        // entry. Without it the leave below would prove nothing.
        ASSERT_EQ(zoneLog->events, std::vector<std::string>{"enter:Probe"});
        if (destroy)
            Destroy(probe);
        else
            probe->SetActive(false);
        Steps(3);
        // The log reads the name through the collider it is given, so a destroyed probe's collider
        // and object must still be readable when the exit is sent.
        EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Probe", "exit:Probe"}));
        // Only the deactivated probe can come back; the destroyed one must not be touched any
        // more.
        if (!destroy) {
            probe->SetActive(true);  // back inside: a fresh entry
            Steps(3);
            EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Probe", "exit:Probe", "enter:Probe"}));
        }
    }
}

TEST_F(PhysicsTest, ExplosionPushesAwayFromThePointAndFadesWithDistance) {
    // Without gravity the velocities read below come from the blast alone.
    Physics::SetGravity({0, 0, 0});
    GameObject* near = Box("Near", {2, 0, 0}, {1, 1, 1});
    GameObject* far = Box("Far", {0, 0, -6}, {1, 1, 1});
    GameObject* out = Box("Out", {0, 20, 0}, {1, 1, 1});
    Rigidbody* rn = Body(near, 1);
    Rigidbody* rf = Body(far, 1);
    Rigidbody* ro = Body(out, 1);
    Steps(1);
    // The blast sits at the origin with a radius of 10. Near is 2 m away, Far 6 m and Out 20 m, so
    // the last one must stay exactly at rest.
    for (Rigidbody* r : {rn, rf, ro}) r->AddExplosionForce(500, {0, 0, 0}, 10, 0, ForceMode::Impulse);
    Steps(2);
    // Set back by the test itself, because gravity is changed through a static call and not on an
    // object that goes away with the scene.
    Physics::SetGravity({0, -9.81f, 0});
    EXPECT_GT(rn->velocity().x, 0.f);
    EXPECT_NEAR(rn->velocity().y, 0.f, 1e-3f);
    EXPECT_LT(rf->velocity().z, 0.f);
    EXPECT_GT(rn->velocity().magnitude(), rf->velocity().magnitude());  // closer, harder
    EXPECT_EQ(ro->velocity(), Vector3::zero());                         // outside the radius
}

TEST_F(PhysicsTest, TorqueModesSpinThroughTheInertia) {
    // A 1 m cube of 6 kg has a moment of inertia of 1 about each axis.
    struct Case {
        ForceMode mode;
        float amount;
    };
    Physics::SetGravity({0, 0, 0});
    // All four amounts should give 2 rad/s: VelocityChange directly, Impulse as 2 / 1, Force as
    // 100 * 0.02 / 1 and Acceleration as 100 * 0.02.
    for (const Case c : {Case{ForceMode::VelocityChange, 2}, Case{ForceMode::Impulse, 2}, Case{ForceMode::Force, 100},
                         Case{ForceMode::Acceleration, 100}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SetUp();
        GameObject* cube = Box("Cube", {0, 10, 0}, {1, 1, 1});
        Rigidbody* rb = Body(cube, 6);
        // Drag would take off some of the spin during the step and blur the expected value.
        rb->angularDrag = 0;
        Steps(1);
        rb->AddTorque({0, c.amount, 0}, c.mode);
        Steps(1);
        // Forces act over the one 0.02 s step: 100 N m gives 2 rad/s on this cube.
        EXPECT_NEAR(rb->angularVelocity().y, 2.f, 0.02f);
    }
    Physics::SetGravity({0, -9.81f, 0});
}

TEST_F(PhysicsTest, BulletFollowsTransformsMovedByGameCode) {
    Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Body(crate, 10);
    Steps(20);
    crate->transform()->SetPosition({30, 0.5f, 0});  // teleport
    Steps(5);
    EXPECT_NEAR(crate->transform()->position().x, 30.f, 0.01f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({30, 5, 0}, {0, -1, 0}, 10, ~0, hit));
    EXPECT_EQ(hit.gameObject()->name, "Crate");

    // Static and kinematic colliders are where the game last put them, for rays and contacts.
    GameObject* shelf = Box("Shelf", {90, 2, 0}, {2, 0.2f, 2});
    GameObject* lift = Box("Lift", {-90, 2, 0}, {2, 0.2f, 2});
    Body(lift, 50, true);
    Steps(10);
    // Both had ten steps in their old places, so the physics has to give those up. The new places
    // lie beyond the ground's edges at x = -100 and 100, so nothing else can catch what falls
    // there.
    shelf->transform()->SetPosition({120, 2, 0});
    lift->transform()->SetPosition({-120, 2, 0});
    for (GameObject* g : {shelf, lift}) {
        const float x = g->transform()->position().x;
        GameObject* drop = Box("Drop", {x, 3, 0}, {0.5f, 0.5f, 0.5f});
        Body(drop, 1);
        // The drop falls 0.65 m in under 0.4 s and comes to rest at 2.1 + 0.25 = 2.35. With
        // nothing beneath it, 1.2 s would take it about 7 m down.
        Steps(60);
        EXPECT_NEAR(drop->transform()->position().y, 2.35f, 0.05f) << g->name << " holds what falls on it";
        // Off to one side on purpose: the dropped box reaches only 0.25 m from the middle, the
        // shelf and the lift 1 m, so this ray passes the first and meets the second.
        ASSERT_TRUE(Physics::Raycast({x + 0.8f, 5, 0}, {0, -1, 0}, 10, ~0, hit)) << g->name;
        EXPECT_EQ(hit.gameObject(), g);
        // Checks the old place. From y = 5 a 4 m ray ends at y = 1, past the old height of 2 but
        // short of the ground, so any hit would be a collider left behind.
        EXPECT_FALSE(Physics::Raycast({x > 0 ? 90.f : -90.f, 5, 0}, {0, -1, 0}, 4, ~0, hit)) << g->name;
    }

    // Reparenting a collider under a body makes it part of that body.
    GameObject* lid = Box("Lid", {60, 5, 0}, {1, 0.2f, 1});
    Steps(2);
    // Local placement puts the lid flush on the crate: 0.5 + 0.1 = 0.6 above its centre. With the
    // crate at y = 0.5 the lid's top is then at 1.2, where the ray below has to end.
    lid->transform()->SetParent(crate->transform(), false);
    lid->transform()->SetLocalPosition({0, 0.6f, 0});
    Steps(30);
    ASSERT_TRUE(Physics::Raycast({30, 5, 0}, {0, -1, 0}, 10, ~0, hit));
    EXPECT_EQ(hit.gameObject()->name, "Lid");
    EXPECT_NEAR(hit.point.y, 1.2f, 0.05f);
    ASSERT_FALSE(Physics::Raycast({60, 8, 0}, {0, -1, 0}, 5, ~0, hit)) << "the old static lid is gone";

    // Deactivated objects leave the world and come back where they are.
    crate->SetActive(false);
    Steps(1);
    // The ray ends at y = 0.5, above the ground, so it can only meet the crate or the lid on it. A
    // miss therefore shows that the child left the world along with its parent.
    EXPECT_FALSE(Physics::Raycast({30, 5, 0}, {0, -1, 0}, 4.5f, ~0, hit));
    crate->SetActive(true);
    Steps(1);
    EXPECT_TRUE(Physics::Raycast({30, 5, 0}, {0, -1, 0}, 4.5f, ~0, hit));
}

TEST_F(PhysicsTest, AnInterpolatedBodyMovesEveryFrameWhileItsStepsRunAsUninterpolated) {
    // Two bodies gliding at 10 m/s, one shown between its steps; 60 frames a second over 50 steps.
    auto glider = [&](const char* name, float z, bool interpolate) {
        GameObject* g = Box(name, {0, 5, z}, {1, 1, 1});
        Rigidbody* r = Body(g, 1);
        r->useGravity = false;
        r->angularDrag = 0;
        r->interpolate = interpolate;
        r->SetVelocity({10, 0, 0});
        // Three metres above the glider, the height at which StepLog casts its ray. The gliders
        // are 10 m apart in z, so each ray can meet only its own rider.
        Box("Rider", {0, 8, z}, {1, 1, 1}, true)->transform()->SetParent(g->transform(), true);
        return g;
    };
    GameObject* smooth = glider("Smooth", 0, true);
    GameObject* plain = glider("Plain", 10, false);
    auto* smoothSteps = smooth->AddComponent<StepLog>();
    auto* plainSteps = plain->AddComponent<StepLog>();
    GameLoop::Step(0.02f);
    float smoothX = smooth->transform()->position().x, plainX = plain->transform()->position().x;
    int plainStill = 0;
    // A frame of 1/60 s is shorter than a step, so it runs one step or none. One second holds 50
    // steps in 60 frames, which leaves about ten frames without a step; the check below asks for
    // nine to allow for rounding.
    for (int i = 0; i < 60; ++i) {
        GameLoop::Step(1.f / 60);
        const float s = smooth->transform()->position().x, p = plain->transform()->position().x;
        EXPECT_NEAR(s - smoothX, 10.f / 60, 1e-3f) << "frame " << i;
        // Compared exactly, since in a frame without a step nothing should touch the plain body's
        // transform.
        plainStill += p == plainX;
        smoothX = s, plainX = p;
    }
    EXPECT_GE(plainStill, 9) << "without interpolation a frame with no step shows no motion";
    // Steps start from the simulated pose, so what they see is the same with or without.
    ASSERT_EQ(smoothSteps->seen.size(), plainSteps->seen.size());
    for (size_t i = 0; i < plainSteps->seen.size(); ++i) {
        // Equal to the last bit: a shown, in-between pose leaking into a step would at once give a
        // different number.
        EXPECT_EQ(smoothSteps->seen[i].x, plainSteps->seen[i].x) << i;
        EXPECT_EQ(smoothSteps->riderAt[i], plainSteps->riderAt[i]) << "a trigger riding on it, step " << i;
    }
    // It is never shown ahead of the simulation, and at most one step behind it.
    EXPECT_LE(smoothX, plainX);
    // One step at 10 m/s is 0.2 m, the most the shown pose may lag.
    EXPECT_GE(smoothX, plainX - 0.2f - 1e-4f);

    // Paused, it holds still.
    Time::SetTimeScale(0);
    // Frames go on while scaled time stands still. The pose must stay exactly as it was, not creep
    // on towards the latest step.
    for (int i = 0; i < 5; ++i) GameLoop::Step(1.f / 60);
    EXPECT_EQ(smooth->transform()->position().x, smoothX);
    Time::SetTimeScale(1);

    // Game code placing it is a teleport, never blended with where it was; in Update or a step.
    smooth->transform()->SetPosition({100, 5, 0});
    for (int i = 0; i < 10; ++i) {
        GameLoop::Step(1.f / 60);
        // The glider was near x = 10 before. Blending with that place would show it somewhere in
        // between, below 100.
        EXPECT_GE(smooth->transform()->position().x, 100.f) << "frame " << i;
        // The body keeps its speed after the placement, so it may advance by no more than the time
        // shown so far: about 100.17 after the first frame.
        EXPECT_LE(smooth->transform()->position().x, 100.f + 10.f * (i + 1) / 60 + 1e-3f) << "frame " << i;
    }
    smoothSteps->placeAt = Vector3{-50, 5, 0};
    // Longer than one 0.02 s step, so the frame is certain to run FixedUpdate, which carries out
    // the placement.
    GameLoop::Step(0.03f);
    EXPECT_EQ(smooth->transform()->position().x, -50.f) << "a step's placement stands in the frame";
    GameLoop::Step(1.f / 60);
    EXPECT_GE(smooth->transform()->position().x, -50.f);
    EXPECT_LE(smooth->transform()->position().x, -49.8f);
}

TEST_F(PhysicsTest, BadPhysicsDataNamesTheFileObjectAndField) {
    struct Case {
        const char* component;  // JSON of one component on object "Track/Kerb"
        const char* expect;     // parts the message must name
    };
    // All of these parse as JSON and fail on their content: a negative or zero size, a key that
    // the material doesn't know, a value out of range, or a triangle that names vertex 5 when only
    // 0 to 2 exist.
    const Case cases[] = {
        {R"({"type": "BoxCollider", "size": [4, -1, 2]})", "BoxCollider.size"},
        {R"({"type": "SphereCollider", "radius": 0})", "SphereCollider.radius"},
        {R"({"type": "BoxCollider", "material": {"friction": 0.5, "grip": 2}})", "material"},
        {R"({"type": "BoxCollider", "material": {"bounciness": 3}})", "bounciness"},
        {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 5]})", "triangles"},
        {R"({"type": "Rigidbody", "mass": -2})", "Rigidbody.mass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The component text is spliced into a scene in which Kerb is a child of Track, so the
        // message has to give the whole path and not just the object's own name.
        const std::string text =
            std::string(
                R"({"name": "Bad", "objects": [{"name": "Track", "children": [{"name": "Kerb", "components": [)") +
            c.component + "]}]}]}";
        try {
            SceneManager::Activate(SceneLoader::BuildFromText("scenes/Bad.json", text, "Bad"));
            // Reached only if loading threw nothing. An exception of any other type isn't caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("Track/Kerb"), std::string::npos) << m;
            EXPECT_NE(m.find(c.expect), std::string::npos) << m;
            // Either form will do: the file's name or the scene's name in quotes.
            EXPECT_TRUE(m.find("Bad.json") != std::string::npos || m.find("scene \"Bad\"") != std::string::npos) << m;
        }
        // Goes back to an empty scene, so that a bad one that did load is gone before the next
        // case.
        SetUp();
    }
}

}  // namespace
