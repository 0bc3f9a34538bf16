// The shipped race tracks are drivable: right length, no impossible bends, no road crossing itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "race/content_check.h"
#include "race/level.h"
#include "race/track_builder.h"
#include "race/waypoints.h"
#include "support/shipped_assets.h"

namespace apex {
namespace {

// Serves both the tests run once per scene and the plain ones further down. The plain ones have no
// parameter and must not call GetParam.
class ShippedTracks : public test::ShippedAssets, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedTracks, AreDrivable) {
    const std::string scene = GetParam();
    auto built = SceneLoader::Build(scene);
    GameObject* track = built->Find("Track");
    ASSERT_NE(track, nullptr);
    auto* b = track->GetComponent<TrackBuilder>();
    ASSERT_NE(b, nullptr);
    const TrackSpline& s = *b->spline();
    // The Guide scene is exempt from the length limits only; the bend and spacing checks still
    // apply to it.
    if (scene != "Guide") {
        EXPECT_GE(s.length(), 1500.f) << scene;
        EXPECT_LE(s.length(), 4000.f) << scene;
    }
    // Tightest bend: a 20 m radius is a hairpin a car can still take at 60 km/h.
    EXPECT_LT(s.maxCurvature(), 1.f / 20.f) << scene << ": tightest radius " << 1.f / s.maxCurvature();
    // Parts of the lap that are far apart along the road stay far apart in space.
    const auto& f = s.samples();
    // The room one stretch of road takes up: its width, the wall offset on both sides and 4 m to
    // spare.
    const float band = b->roadWidth + 2 * b->wallOffset + 4.f;
    float worst = INFINITY;
    // Comparing pairs grows with the square of the sample count, so taking every third sample cuts
    // the work to about a ninth.
    for (size_t i = 0; i < f.size(); i += 3)
        for (size_t j = i + 1; j < f.size(); j += 3) {
            float along = std::fabs(f[j].distance - f[i].distance);
            // The shorter way round counts. On a 2000 m lap, samples at 50 m and 1950 m are 1900 m
            // apart one way but 100 m the other, so they are neighbours.
            along = std::min(along, s.length() - along);
            // Samples close along the road are close in space as well and would fail for no
            // reason, so pairs nearer than three bands along the lap are left out.
            if (along < band * 3) continue;
            float d = Vector3::Distance(f[i].position, f[j].position);
            worst = std::min(worst, d);
        }
    EXPECT_GT(worst, band) << scene;
}

TEST_P(ShippedTracks, ShipTheirNavigationMeshBakedForTheRoadTheyHave) {
    // The check below takes the active scene, so the scene has to be loaded here and not just
    // built.
    SceneManager::LoadSceneNow(GetParam());
    EXPECT_TRUE(NavMesh::BakedIsCurrent(SceneManager::GetActiveScene()))
        << NavMesh::BakedPath(GetParam()) << " is missing or stale: run tools/bake_nav.sh";
    SceneManager::UnloadAll();
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedTracks, ::testing::Values("1", "2", "3", "4", "5", "6", "Guide"));

}  // namespace
}  // namespace apex

namespace apex {
namespace {

TEST_F(ShippedTracks, AllContentPassesTheChecks) {
    auto problems = CheckAllContent();
    std::string all;
    // The problems are joined into one text so that a single run reports them together.
    for (auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

TEST_F(ShippedTracks, TheCheckCatchesBrokenLayouts) {
    auto scene = SceneLoader::Build("1");
    GameObject* level0 = scene->Find("Track/Level0");
    // Three separate faults go into a scene that otherwise passes: a distance beyond the lap, a
    // missing grid slot and a shifted line.
    level0->GetComponent<Level>()->showEndPos = 10000;
    DestroyImmediate(level0->Find("StartPoint/5"));
    auto* racing = scene->Find("Track/AIPaths/RacingLine")->GetComponent<AIWaypointsContainer>();
    // The points stay where they are but their numbers move by five, so old point 5 becomes point
    // 0. This breaks only the match with the rank waypoints, which the check has to notice.
    std::rotate(racing->waypoints.begin(), racing->waypoints.begin() + 5, racing->waypoints.end());
    auto problems = CheckRaceScene(*scene);
    auto has = [&](const std::string& s) {
        for (auto& p : problems)
            if (p.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Track/Level0: no grid point StartPoint/5"));
    EXPECT_TRUE(has("Track/Level0: showEndPos 10000 is outside the"));
    EXPECT_TRUE(has("Track/AIPaths/RacingLine: point"));
    // The wide line was left alone, so a report on it would be a false alarm.
    EXPECT_FALSE(has("WideLine"));
}

}  // namespace
}  // namespace apex
