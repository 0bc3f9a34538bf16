#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/game_loop.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"

using namespace apex;

namespace {

// A quarter circle of road around the origin, from (30, 0, 0) to (0, 0, 30), 8 m wide.
void CurvedRoad(std::vector<Vector3>& v, std::vector<int>& t) {
    // 48 segments over 90 degrees make 1.875 degrees each, close enough to a true arc for the
    // heading checks.
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
        const float a = Mathf::PI * 0.5f * i / n;
        // Each step adds a pair of points at radius 26 and 34, so even indices lie on the inner
        // edge and odd ones on the outer, with the middle of the road at 30.
        v.push_back({26 * std::cos(a), 0, 26 * std::sin(a)});
        v.push_back({34 * std::cos(a), 0, 34 * std::sin(a)});
    }
    // v and t are captured by reference, while b and c are copies, so swapping them turns the
    // triangle over without touching the caller's indices.
    auto tri = [&](int a, int b, int c) {
        // Road faces up: clockwise seen from above.
        if (Vector3::Cross(v[b] - v[a], v[c] - v[a]).y < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    };
    for (int i = 0; i < n; ++i) {
        // Segment i uses points 2i to 2i + 3. The two triangles share the diagonal from 2i + 1 to
        // 2i + 2, so the strip has no gaps.
        tri(2 * i, 2 * i + 1, 2 * i + 2);
        tri(2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
}

class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop is reset before the scene is activated, so the scene starts in a fresh one.
        GameLoop::Reset();
        NavMesh::ClearCache();
        SceneManager::Activate(std::make_unique<Scene>("NavTest"));
        road = GameObject::Create("Road");
        road->layer = Layers::NameToLayer("Road");
        std::vector<Vector3> v;
        std::vector<int> t;
        CurvedRoad(v, t);
        road->AddComponent<MeshCollider>()->SetMesh(v, t);
        // Scenery beside the road is not road.
        GameObject::Create("Field")->AddComponent<BoxCollider>()->size = {10, 1, 10};
        car = GameObject::Create("Car");
        // Mid-road, one metre past the edge where the road starts at z = 0.
        car->transform()->SetPosition({30, 0.5f, 1});
        agent = car->AddComponent<NavMeshAgent>();
        agent->radius = 1;
        agent->speed = 1;
        agent->height = 1;
    }
    void TearDown() override {
        GameLoop::Reset();
        NavMesh::ClearCache();
    }
    GameObject* road = nullptr;
    GameObject* car = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(NavTest, DesiredVelocityFollowsTheCurveNotTheChord) {
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({0, 0, 30}));
    auto mesh = NavMesh::ForScene(SceneManager::GetActiveScene());
    ASSERT_TRUE(mesh);
    // Walk the agent along the arc; at each point its heading must follow the road.
    for (float deg : {3.f, 20.f, 40.f, 60.f, 75.f}) {
        SCOPED_TRACE(deg);
        const float a = deg * Mathf::Deg2Rad;
        const Vector3 p{30 * std::cos(a), 0.5f, 30 * std::sin(a)};
        car->transform()->SetPosition(p);
        const Vector3 dv = agent->desiredVelocity();
        EXPECT_NEAR(dv.magnitude(), agent->speed, 1e-3f);
        EXPECT_NEAR(dv.y, 0.f, 1e-5f);
        // The agent keeps its radius of 1 off the inner edge, so its straight line grazes radius
        // 27. From radius 30 that line leaves the tangent by acos(27 / 30), about 26 degrees.
        const Vector3 tangent{-std::sin(a), 0, std::cos(a)};
        // Shortest paths hug the inside of a bend; from mid-road that is about 26 degrees here.
        EXPECT_LT(Vector3::Angle(dv, tangent), 30.f);
        Vector3 on;
        // Looks 4 m ahead with only 0.3 m of sideways tolerance; the 2 m in height covers the
        // car's 0.5 m above the road.
        EXPECT_TRUE(mesh->SamplePosition(p + dv.normalized() * 4.f, {0.3f, 2, 0.3f}, on)) << "stays on the road";
    }
    // A beeline to the destination would leave the road.
    Vector3 on;
    // The midpoint is (15, 0.5, 15.5), about 21.6 m from the origin and so well inside the inner
    // edge at 26.
    EXPECT_FALSE(mesh->SamplePosition(Vector3{30, 0.5f, 1} + (Vector3{0, 0.5f, 30} - Vector3{30, 0.5f, 1}) * 0.5f,
                                      {0.3f, 2, 0.3f}, on));
    // The car was left at 75 degrees; the remaining 15 degrees at radius 30 are about 7.8 m.
    EXPECT_GT(agent->remainingDistance(), 5.f);
}

// The agent keeps its plan between steps; wherever it goes and whatever it is sent to, it must
// steer and measure as a plan made afresh from there would.
TEST_F(NavTest, AKeptPlanAnswersAsAFreshOne) {
    auto mesh = NavMesh::ForScene(SceneManager::GetActiveScene());
    ASSERT_TRUE(mesh);
    auto at = [](float deg) {
        const float a = deg * Mathf::Deg2Rad;
        return Vector3{30 * std::cos(a), 0.5f, 30 * std::sin(a)};
    };
    struct Step {
        const char* what;
        float deg;        // where the agent stands on the arc
        float targetDeg;  // where it is sent
    };
    const Step steps[] = {
        {"setting off", 2, 88},    {"along the way", 20, 88},           {"further on", 45, 88},
        {"sent back", 50, 5},      {"on the way back", 30, 5},          {"put ahead of its plan", 70, 5},
        {"sent on again", 70, 88}, {"dropped behind its plan", 10, 88},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        car->transform()->SetPosition(at(s.deg));
        ASSERT_TRUE(agent->SetDestination(at(s.targetDeg)));
        std::vector<Vector3> fresh;
        ASSERT_TRUE(mesh->FindPath(at(s.deg), at(s.targetDeg), {2, 1, 2}, fresh));
        const Vector3 p = at(s.deg);
        Vector3 next = fresh.back();
        for (const Vector3& c : fresh)
            if ((c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z) > 0.01f) {
                next = c;
                break;
            }
        EXPECT_NEAR((agent->steeringTarget() - next).magnitude(), 0.f, 1e-3f);
        float length = 0;
        Vector3 prev = p;
        for (const Vector3& c : fresh) length += Vector3::Distance(prev, c), prev = c;
        EXPECT_NEAR(agent->remainingDistance(), length, 1e-3f);
        const Vector3 tangent = (at(s.deg + (s.targetDeg > s.deg ? 1.f : -1.f)) - p).normalized();
        EXPECT_LT(Vector3::Angle(agent->desiredVelocity(), tangent), 30.f) << "heads the way it was sent";
    }
}

TEST_F(NavTest, OffTheMeshWhenLiftedAwayOrBesideTheRoad) {
    struct Case {
        const char* what;
        Vector3 at;
        bool on;
    };
    const Case cases[] = {
        {"on the road", {30, 0.5f, 2}, true},
        {"lifted 10 m", {30, 10.5f, 2}, false},
        {"on the field beside it", {0, 0.5f, 0}, false},
        {"far outside the curve", {50, 0.5f, 50}, false},
    };
    // Set once while the car is on the road, so the zero velocity below comes from being off the
    // mesh and not from lacking a destination.
    ASSERT_TRUE(agent->SetDestination({0, 0, 30}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car->transform()->SetPosition(c.at);
        EXPECT_EQ(agent->isOnNavMesh(), c.on);
        if (!c.on) {
            EXPECT_EQ(agent->desiredVelocity(), Vector3::zero());
        }
    }
    EXPECT_FALSE(agent->SetDestination({200, 0, 200})) << "a target nowhere near the road";
    // A refused destination also drops the path that was set before it.
    EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavTest, TheSceneMeshIsBuiltOnceAndRebuiltWhenTheRoadChanges) {
    Scene* scene = SceneManager::GetActiveScene();
    // Creating the road and the agent builds nothing yet; the mesh appears with the first step.
    EXPECT_FALSE(NavMesh::Cached("NavTest"));
    GameLoop::Step(1.f / 45);
    auto a = NavMesh::Cached("NavTest");
    ASSERT_TRUE(a) << "built during the scene's first frame";
    EXPECT_EQ(NavMesh::ForScene(scene), a);
    ASSERT_TRUE(a);
    EXPECT_GT(a->polygonCount(), 0);
    EXPECT_EQ(NavMesh::ForScene(scene), a) << "served from the cache";
    road->transform()->SetPosition({0, 0, 5});
    EXPECT_NE(NavMesh::ForScene(scene), a) << "moved road, new mesh";
}

// An agent asks from where it stood a step before; the answer must be the one a search from
// scratch gives, also when it moves onto the deck of a bridge right above where it was.
TEST(NavMeshQuery, ASampleFromNearTheLastOneAnswersAsAFreshOne) {
    std::vector<Vector3> v;
    std::vector<int> t;
    CurvedRoad(v, t);
    const int base = static_cast<int>(v.size());
    for (Vector3 c : {Vector3{25, 6, -5}, Vector3{35, 6, -5}, Vector3{35, 6, 5}, Vector3{25, 6, 5}}) v.push_back(c);
    t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});  // clockwise from above
    auto mesh = NavMesh::Build(v, t);
    struct Case {
        const char* what;
        Vector3 at;
    };
    const Case walk[] = {
        {"on the road", {30, 0.3f, 8}},      {"a step on", {30.2f, 0.3f, 9}},
        {"further round", {28, 0.3f, 14}},   {"on the bridge above", {30, 6.3f, 2}},
        {"under the bridge", {30, 0.3f, 2}}, {"back on the bridge", {30.5f, 6.3f, 1}},
        {"beside the road", {10, 0.3f, 10}}, {"on the road again", {5, 0.3f, 31}},
    };
    uint64_t hint = 0;
    for (const Case& c : walk) {
        SCOPED_TRACE(c.what);
        Vector3 fresh, hinted;
        const bool got = mesh->SamplePosition(c.at, {1, 1, 1}, fresh);
        ASSERT_EQ(mesh->SamplePosition(c.at, {1, 1, 1}, hinted, &hint), got);
        if (got) {
            EXPECT_EQ(hinted, fresh);
        }
    }
}

TEST(NavMeshBuild, RejectsGeometryWithNoRoad) {
    EXPECT_THROW(NavMesh::Build({}, {}), std::runtime_error);
    // A wall alone: nothing faces up.
    const std::vector<Vector3> wall{{0, 0, 0}, {0, 3, 0}, {10, 0, 0}};
    EXPECT_THROW(NavMesh::Build(wall, {0, 1, 2}), std::runtime_error);
    EXPECT_THROW(NavMesh::Build(wall, {0, 1, 7}), std::runtime_error);
}

}  // namespace
