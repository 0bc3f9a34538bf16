// Cars that leave the world come back on the road at their last rank waypoint.
#include "race/track_recovery.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/game_loop.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/waypoints.h"
#include "support/shipped_assets.h"

namespace apex {
namespace {

// Loads shipped scene 3 afresh for each test and keeps pointers to its recovery component and rank
// waypoints. Tests put cars on the grid with Car, step the game with Frames and then move a car
// out of bounds.
class TrackRecoveryTest : public test::ShippedAssets {
protected:
    void SetUp() override {
        ShippedAssets::SetUp();
        SceneManager::LoadSceneNow("3");
        recovery = SceneManager::FindPath("Track")->GetComponent<TrackRecovery>();
        rank = SceneManager::FindPath("Track/RankWaypoints")->GetComponent<RankWaypointsContainer>();
    }
    static void Frames(int n) {
        // One step is 1/45 s, so 45 frames make a second.
        for (int i = 0; i < n; ++i) GameLoop::Step(1.f / 45.f);
    }
    // A car on grid slot `slot` of the first layout, driven straight for a second.
    VehicleController* Car(const char* name, int slot) {
        Transform* at = SceneManager::FindPath("Track/Level0/StartPoint/" + std::to_string(slot))->transform();
        auto* car = BuildTestCar(name, at->position() + Vector3::up() * 0.3f, at->rotation())
                        ->GetComponent<VehicleController>();
        // The gas stays on until a test changes it, and nothing steers, so the car keeps driving
        // straight through later Frames calls.
        car->gasInput = 1;
        return car;
    }
    TrackRecovery* recovery = nullptr;
    RankWaypointsContainer* rank = nullptr;
};

TEST_F(TrackRecoveryTest, CarsThatLeaveTheWorldAreBackAtTheirLastWaypoint) {
    ASSERT_NE(recovery, nullptr) << "the track builder adds the watch";
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; a case that
        // needs a capture would need another type here.
        Vector3 (*away)(Vector3 from);
    } cases[] = {
        {"fell through the ground",
         [](Vector3 p) {
             return Vector3{p.x, -234000.f, p.z};
         }},
        {"just below the floor",
         [](Vector3 p) {
             return Vector3{p.x, p.y - 60.f, p.z};
         }},
        {"far beyond the scenery",
         [](Vector3 p) {
             return Vector3{p.x + 5000.f, p.y, p.z};
         }},
        {"thrown into the sky",
         [](Vector3 p) {
             return Vector3{p.x, p.y + 3000.f, p.z};
         }},
        {"a non-finite position",
         [](Vector3 p) {
             return Vector3{NAN, p.y, p.z};
         }},
    };
    VehicleController* player = Car("Player", 7);
    VehicleController* opponent = Car("Opponent", 2);
    // Two seconds of driving give the watch time to record a waypoint for each car before the
    // first case.
    Frames(90);
    for (const Case& c : cases) {
        for (VehicleController* car : {player, opponent}) {
            SCOPED_TRACE(std::string(c.what) + ", " + car->gameObject()->name);
            // Read before the car is moved, since this is the waypoint it is expected to return
            // to.
            const int last = recovery->LastWaypoint(*car);
            ASSERT_GE(last, 0);
            Transform* wp = rank->waypoints[static_cast<size_t>(last)].get();
            // The last waypoint passed is behind the car and it is across its line.
            EXPECT_GE(Vector3::Dot(car->transform()->position() - wp->position(), wp->forward()), 0.f);
            // The counter is shared by both cars, so it is read again for each one; exactly one
            // more also shows that the other car was not put back.
            const int before = recovery->putBacks();
            car->transform()->SetPosition(c.away(car->transform()->position()));
            // The put back has to stop the car as well as move it. At 300 m/s downwards, two
            // frames would carry it about 13 m, far outside the 2 m allowed below.
            car->rigid->SetVelocity({0, -300, 0});
            Frames(2);
            EXPECT_EQ(recovery->putBacks(), before + 1);
            EXPECT_LT(Vector3::Distance(car->transform()->position(), wp->position()), 2.f);
            EXPECT_GT(Vector3::Dot(car->transform()->forward(), wp->forward()), 0.95f);
            // It stays on the road afterwards and drives on.
            Frames(45);
            // A put back that left the car falling or inside the ground would show up within this
            // second.
            EXPECT_FALSE(recovery->OutOfWorld(car->transform()->position()));
            EXPECT_LT(std::fabs(car->transform()->position().y - wp->position().y), 2.f);
        }
    }
}

// Wherever a car stands, its last waypoint is the one before or at the nearest waypoint within
// the on-road reach (the first of equally near ones), as a look at every waypoint finds; where
// none is that near, it keeps the one it had.
TEST_F(TrackRecoveryTest, TheLastWaypointIsFoundFromTheNearestWherever) {
    VehicleController* car = Car("Player", 0);
    car->rigid->isKinematic = true;
    Frames(2);
    const auto& wps = rank->waypoints;
    const int n = static_cast<int>(wps.size());
    ASSERT_GT(n, 10);
    int expected = recovery->LastWaypoint(*car);
    const Vector3 offsets[] = {{0, 0, 0},     {14, 0, 9}, {-29.5f, 0, 0}, {0, 5.5f, 29.5f},
                               {21, -5, -21}, {0, 7, 0},  {-40, 0, 3},    {29.9f, 0, 29.9f}};
    int checked = 0;
    for (int w = 0; w < n; w += 3)
        for (const Vector3& off : offsets) {
            const Vector3 p = wps[static_cast<size_t>(w)]->position() + off;
            car->transform()->SetPosition(p);
            Frames(1);
            ASSERT_EQ(car->transform()->position(), p);
            int nearest = -1;
            float best = 30.f * 30.f;
            for (int i = 0; i < n; ++i) {
                const Vector3 d = p - wps[static_cast<size_t>(i)]->position();
                if (std::fabs(d.y) > 6.f) continue;
                if (d.sqrMagnitude() < best) best = d.sqrMagnitude(), nearest = i;
            }
            if (nearest >= 0) {
                const Transform* at = wps[static_cast<size_t>(nearest)].get();
                expected = Vector3::Dot(p - at->position(), at->forward()) >= 0 ? nearest : (nearest + n - 1) % n;
                ++checked;
            }
            ASSERT_EQ(recovery->LastWaypoint(*car), expected)
                << "waypoint " << w << " + (" << off.x << ", " << off.y << ", " << off.z << ")";
        }
    EXPECT_GT(checked, n);
}

TEST_F(TrackRecoveryTest, TheRaceCanNameTheWaypointAndHearsOfEachPutBack) {
    VehicleController* car = Car("Player", 7);
    Frames(10);
    // When the hook is set its answer takes precedence over the watch's own record, so the car
    // must come back at waypoint 5 although it has barely left the grid.
    recovery->lastWaypointOf = [](const VehicleController&) { return 5; };
    int heard = -1;
    // The callback gets the index actually used, which lets the race keep its own progress in step
    // with where the car was placed.
    recovery->onPutBack = [&](VehicleController&, int wp) { heard = wp; };
    car->transform()->SetPosition({0, -1000, 0});
    Frames(2);
    EXPECT_EQ(heard, 5);
    EXPECT_LT(Vector3::Distance(car->transform()->position(), rank->waypoints[5]->position()), 2.f);
    // The race not knowing (-1) falls back to the watch's own record.
    recovery->lastWaypointOf = [](const VehicleController&) { return -1; };
    car->transform()->SetPosition({0, -1000, 0});
    Frames(2);
    EXPECT_EQ(heard, 5);
}

}  // namespace
}  // namespace apex
