// Every shipped layout can be driven: a simple line-following driver takes the test car round a
// full lap without leaving the road or getting stuck.
#include <gtest/gtest.h>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/track_builder.h"
#include "race/waypoints.h"
#include "support/shipped_assets.h"

namespace apex {
namespace {

struct Layout {
    const char* scene;
    int level;
};
// GoogleTest finds this by argument lookup and uses it to show a parameter as, for example, "3/1"
// in its output.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.scene << "/" << l.level; }

class ShippedLayouts : public test::ShippedAssets, public ::testing::WithParamInterface<Layout> {};

TEST_P(ShippedLayouts, ALapCanBeDrivenOnTheRoad) {
    const Layout l = GetParam();
    SceneManager::LoadSceneNow(l.scene);
    auto* builder = SceneManager::FindPath("Track")->GetComponent<TrackBuilder>();
    const TrackSpline& track = *builder->spline();
    auto* line = SceneManager::FindPath("Track/AIPaths/RacingLine")->GetComponent<AIWaypointsContainer>();
    // Slot 7 is the last of the eight grid slots, numbered from 0.
    GameObject* slot = SceneManager::FindPath("Track/Level" + std::to_string(l.level) + "/StartPoint/7");
    ASSERT_NE(slot, nullptr);
    GameObject* carObj =
        BuildTestCar("Car", slot->transform()->position() + Vector3::up() * 0.3f, slot->transform()->rotation());
    auto* car = carObj->GetComponent<VehicleController>();
    const float halfRoad = builder->roadWidth * 0.5f;
    const int n = static_cast<int>(line->waypoints.size());

    float startDistance = track.Project(carObj->transform()->position());
    float travelled = 0, previous = startDistance;
    int next = 0;
    // The chase starts at the racing line point nearest to the car, since the grid may be anywhere
    // along the numbering.
    float best = INFINITY;
    for (int i = 0; i < n; ++i) {
        float d = Vector3::Distance(line->waypoints[i]->position(), carObj->transform()->position());
        if (d < best) best = d, next = i;
    }
    float worstLateral = 0, stuckFor = 0;
    // Dividing by 12 m/s gives the time allowed: a 2400 m lap has 200 s.
    const float limit = track.length() / 12.f;  // seconds: an average of 43 km/h at the very least
    while (travelled < track.length() && Time::time() < limit) {
        Transform* t = carObj->transform();
        Vector3 pos = t->position();
        // Aim at the first point of the racing line at least 18 m ahead; slow for the bend coming up.
        while (Vector3::Distance(line->waypoints[next]->position(), pos) < 18.f) next = (next + 1) % n;
        Vector3 aim = line->waypoints[next]->position() - pos;
        // Both directions are flattened first, so slopes and banking do not count as steering
        // error.
        float angle = Vector3::SignedAngle(Vector3::ProjectOnPlane(t->forward(), Vector3::up()),
                                           Vector3::ProjectOnPlane(aim, Vector3::up()), Vector3::up());
        // An error of 20 degrees or more gives full lock; 10 degrees gives half.
        car->steerInput = Mathf::Clamp(angle / 20.f, -1.f, 1.f);
        float along = track.Project(pos);
        float target = 170.f;
        // Looks at nine spots from 0 to 80 m ahead and keeps the lowest speed, taking 80% of the
        // corner speed as a margin. Starting from 170 caps the speed on straights.
        for (float ahead = 0; ahead < 90.f; ahead += 10.f)
            target = std::min(target, CornerSpeedKmh(track.At(along + ahead).curvature) * 0.8f);
        // Between the target and 12 km/h above it neither pedal is pressed. This gap keeps the car
        // from switching between gas and brake on alternate frames.
        car->gasInput = car->CurrentSpeed < target ? 1.f : 0.f;
        car->brakeInput = car->CurrentSpeed > target + 12.f ? 1.f : 0.f;
        GameLoop::Step(1.f / 45.f);

        float lateral = 0;
        float d = track.Project(carObj->transform()->position(), &lateral);
        float step = d - previous;
        // Projected distance jumps at the lap's origin. On a 2000 m lap, going from 1995 to 3
        // gives -1992, which becomes 8. The opposite case is a car rolling back over the origin,
        // which must count as a small loss and not as nearly a lap gained.
        if (step < -track.length() / 2) step += track.length();
        if (step > track.length() / 2) step -= track.length();
        travelled += step;
        previous = d;
        worstLateral = std::max(worstLateral, std::fabs(lateral));
        // The first 5 seconds are excused because the car starts from rest. After that a frame at
        // 3 km/h or more resets the count, so only an unbroken stop of 3 seconds fails.
        stuckFor = car->CurrentSpeed < 3.f && Time::time() > 5.f ? stuckFor + Time::deltaTime() : 0.f;
        ASSERT_LT(stuckFor, 3.f) << "stuck at " << d << " m";
    }
    EXPECT_GE(travelled, track.length()) << "lap not completed in " << limit << " s";
    EXPECT_LT(worstLateral, halfRoad + 1.2f) << "left the road (kerbs included)";
}

// Layouts are listed by hand: a layout added to a scene is driven here only once it has an entry.
INSTANTIATE_TEST_SUITE_P(Scenes, ShippedLayouts,
                         ::testing::Values(Layout{"1", 0}, Layout{"1", 1}, Layout{"2", 0}, Layout{"2", 1},
                                           Layout{"3", 0}, Layout{"3", 1}, Layout{"4", 0}, Layout{"4", 1},
                                           Layout{"5", 0}, Layout{"6", 0}, Layout{"6", 1}, Layout{"Guide", 0}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the slash of the printed form cannot be used; scene 1,
                             // level 0 becomes "scene_1_layout0".
                             return std::string("scene_") + info.param.scene + "_layout" +
                                    std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace apex
