// The computer driver on a small test ground with real physics: the obstacle rays, the
// throttle and brake rules, and backing out of a wall.
#include <gtest/gtest.h>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/ai_car_controller.h"
#include "race/waypoints.h"

namespace apex {
namespace {

class AiDriver : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Log::SetStderr(false);
        NavMesh::ClearCache();
        SceneManager::Activate(std::make_unique<Scene>("DriveTest"));
        GameObject* ground = GameObject::Create("Ground");
        ground->layer = Layers::NameToLayer("Road");
        ground->tag = "Road";
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {60, 1, 120};
        GameObject* carObj = BuildTestCar("Car", {0, 0.1f, -40}, Quaternion::identity());
        carObj->tag = "AI";
        vc = carObj->GetComponent<VehicleController>();
        ai = carObj->AddComponent<AICarController>();
        ai->isRaycast = true;
        Physics::SyncTransforms();
    }
    void TearDown() override {
        GameLoop::Reset();
        NavMesh::ClearCache();
        Log::SetStderr(true);
    }
    // A box obstacle `size` at `pos` relative to the car's ray origin.
    GameObject* Box(Vector3 pos, Vector3 size, bool trigger = false, GameObject* parent = nullptr) {
        GameObject* g =
            parent ? parent->AdoptChild(std::make_unique<GameObject>("Obstacle")) : GameObject::Create("Obstacle");
        g->transform()->SetPosition(ai->RayOrigin() + pos);
        auto* c = g->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        Physics::SyncTransforms();
        return g;
    }
    AIWaypointsContainer* PathAhead(float z) {
        GameObject* p = GameObject::Create("Path");
        auto* path = p->AddComponent<AIWaypointsContainer>();
        for (int i = 0; i < 2; ++i) {
            GameObject* w = p->AdoptChild(std::make_unique<GameObject>(std::to_string(i)));
            w->transform()->SetPosition({0, 0, z + 10.f * static_cast<float>(i)});
            path->waypoints.emplace_back(w->transform());
        }
        ai->waypointsContainer = path;
        return path;
    }
    VehicleController* vc = nullptr;
    AICarController* ai = nullptr;
};

TEST(AiRays, EachRayPushesAwayFromItsSideFallingOffWithDistance) {
    struct Case {
        int ray;
        float hit, length, expected;
    } cases[] = {
        {0, 0, 20, -0.5f},   {0, 10, 20, -0.25f}, {1, 10, 20, 0.25f},  // wide right / left
        {2, 5, 20, -0.75f},  {3, 5, 20, 0.75f},                        // tight right / left
        {4, 1.5f, 3, -0.5f}, {5, 0, 3, 1.f},      {5, 3, 3, 0.f},      // side right / left
        {2, -1, 20, 0.f},                                              // no hit
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AICarController::RayContribution(c.ray, c.hit, c.length), c.expected, 1e-5f)
            << c.ray << " " << c.hit;
}

TEST_F(AiDriver, OwnCollidersAndTriggerVolumesNeverSteer) {
    Box({0, 0, 8}, {6, 2, 1}, true);                     // a trigger across the road
    Box({0, 0, 6}, {6, 2, 1}, false, ai->gameObject());  // a collider of the car itself
    ai->FixedRaycasts();
    EXPECT_FALSE(ai->raycasting);
    EXPECT_EQ(ai->rayInput, 0.f);
    EXPECT_FALSE(ai->ignoreWaypointNow);
}

TEST_F(AiDriver, ObstaclesOnBothSidesCancelAndOneCloseSideOverridesThePath) {
    GameObject* left = Box({-1.4f, 0, 0}, {0.2f, 2, 3});
    GameObject* right = Box({1.4f, 0, 0}, {0.2f, 2, 3});
    ai->FixedRaycasts();
    EXPECT_TRUE(ai->raycasting);
    EXPECT_NEAR(ai->rayInput, 0.f, 1e-4f);
    EXPECT_FALSE(ai->ignoreWaypointNow);

    // The right one alone, 1.3 m away on a 3 m side ray: -(1 - 1.3/3) = -0.57.
    DestroyImmediate(left);
    Physics::SyncTransforms();
    ai->FixedRaycasts();
    EXPECT_NEAR(ai->rayInput, -(1.f - 1.3f / 3.f), 0.02f);
    EXPECT_TRUE(ai->ignoreWaypointNow);
    // Driving forward it steers by the rays alone while they say so.
    ai->Navigation();
    EXPECT_NEAR(ai->steerInput, ai->rayInput, 1e-5f);

    DestroyImmediate(right);
    Physics::SyncTransforms();
    ai->FixedRaycasts();
    EXPECT_FALSE(ai->raycasting);
    EXPECT_FALSE(ai->ignoreWaypointNow);
    EXPECT_EQ(ai->rayInput, 0.f);
}

TEST_F(AiDriver, ThrottleAndBrakeFollowTheZoneAndTheBend) {
    ai->navigator = nullptr;  // no path steering: only the inputs below count
    struct Case {
        bool zone;
        float zoneSpeed, speed, ray;
        float brake, gas;
    } cases[] = {
        {true, 80, 160, 0, 1.f, 0.f},                                     // twice the target: full brake, no throttle
        {true, 80, 120, 0, 0.5f, 0.f},      {true, 80, 80, 0, 0.f, 0.f},  // at the target
        {true, 80, 40, 0, 0.f, 0.5f},                                     // below: throttle lerp(1, 0, speed / target)
        {false, 0, 100, 0.4f, 0.34f, 1.f},                                // a bend: brake 0.85 x |steer|
        {false, 0, 100, -0.8f, 0.68f, 1.f}, {false, 0, 24, 0.8f, 0.f, 1.f},  // below 25 no curve brake
        {false, 0, 100, 0.f, 0.f, 1.f},                                      // centred
    };
    for (const Case& c : cases) {
        ai->inBrakeZone = c.zone;
        ai->maximumSpeedInBrakeZone = c.zoneSpeed;
        vc->CurrentSpeed = c.speed;
        vc->changingGear = false;
        ai->rayInput = c.ray;
        ai->ignoreWaypointNow = true;
        ai->Navigation();
        EXPECT_NEAR(ai->brakeInput, c.brake, 1e-4f) << c.zone << " " << c.speed << " " << c.ray;
        EXPECT_NEAR(ai->gasInput, c.gas, 1e-4f) << c.zone << " " << c.speed << " " << c.ray;
    }
    // Changing gear in a zone takes the throttle off.
    ai->inBrakeZone = true;
    ai->maximumSpeedInBrakeZone = 80;
    vc->CurrentSpeed = 40;
    vc->changingGear = true;
    ai->Navigation();
    EXPECT_EQ(ai->gasInput, 0.f);
}

TEST_F(AiDriver, BrakeZoneVolumesSetAndClearTheTargetSpeed) {
    PathAhead(0);
    GameObject* zone = Box({0, 0, 0}, {10, 4, 10}, true);
    zone->AddComponent<AIBrakeZone>()->targetSpeed = 70;
    zone->layer = 2;
    Physics::SyncTransforms();
    GameLoop::Step(0.02f);
    EXPECT_TRUE(ai->inBrakeZone);
    EXPECT_EQ(ai->maximumSpeedInBrakeZone, 70.f);
    zone->transform()->SetPosition({0, 0, 200});
    Physics::SyncTransforms();
    GameLoop::Step(0.02f);
    GameLoop::Step(0.02f);
    EXPECT_FALSE(ai->inBrakeZone);
    EXPECT_EQ(ai->maximumSpeedInBrakeZone, 0.f);
}

TEST_F(AiDriver, AStoppedCarFacingAWallBacksUpAfterTwoSecondsAndDrivesOnAfterFourOrAtSpeed25) {
    PathAhead(10);
    ai->isRaycast = false;
    Box({0, 0, 3.6f}, {20, 3, 1});  // 0.5 m ahead of the bumper
    // Time counts only while the car stands (or creeps) against the wall.
    float stuckWhenReversing = -1, stuckWhenForward = -1, speedWhenForward = 0;
    for (int i = 0; i < 8 * 50 && stuckWhenForward < 0; ++i) {
        const int before = vc->direction;
        const float stuck = ai->resetTime;
        GameLoop::Step(0.02f);
        if (before == 1 && vc->direction == -1) stuckWhenReversing = ai->resetTime;
        if (before == -1 && vc->direction == 1) stuckWhenForward = stuck + 0.02f, speedWhenForward = vc->CurrentSpeed;
    }
    ASSERT_GE(stuckWhenReversing, 0) << "never backed up";
    EXPECT_NEAR(stuckWhenReversing, 2.f, 0.03f);
    ASSERT_GE(stuckWhenForward, 0) << "never drove forward again";
    EXPECT_TRUE(stuckWhenForward >= 4.f - 0.03f || speedWhenForward >= 25.f)
        << "forward again after " << stuckWhenForward << " s stuck at " << speedWhenForward;
    EXPECT_EQ(ai->resetTime, 0.f);
    EXPECT_EQ(ai->resets, 0);
}

TEST_F(AiDriver, PathPointsAdvanceInsideThePassRadiusAndWrapBothWays) {
    AIWaypointsContainer* path = PathAhead(-38);  // points at z -38 and -28: inside 40 m
    ai->navigator = nullptr;
    ai->nextWaypoint = 1;
    ai->isForward = true;
    ai->Navigation();
    EXPECT_EQ(ai->nextWaypoint, 0);  // wrapped past the end
    ai->isForward = false;
    ai->UpdateNextWaypoint();
    EXPECT_EQ(ai->nextWaypoint, 1);  // wrapped below 0
    EXPECT_EQ(ai->nextWaypointPassRadius, 1600);
    (void)path;
}

}  // namespace
}  // namespace apex
