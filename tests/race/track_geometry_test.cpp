/*
 * Checks the track mathematics on shapes whose answers can be worked out by hand, with no scene or
 * assets. A circle gives known length, curvature and banking, while a stadium of two straights and
 * two half circles gives known bends for waypoints, grid slots, brake zones and the racing line.
 * Control points become a TrackSpline, the placing functions produce poses from it, and Project
 * turns those poses back into distance along the lap and sideways offset for comparison.
 */
#include "race/track_geometry.h"

#include <gtest/gtest.h>

namespace apex {
namespace {

// Starts at (0, 0, r) and heads towards +x: with n = 12, point 3 is at (r, 0, 0). The start is not
// repeated at the end.
std::vector<Vector3> Circle(float r, int n) {
    std::vector<Vector3> p;
    for (int i = 0; i < n; ++i) {
        float a = 2 * Mathf::PI * i / n;  // clockwise seen from above: a right-hand loop
        p.push_back({r * std::sin(a), 0, r * std::cos(a)});
    }
    return p;
}

// Two 300 m straights joined by two 60 m-radius half circles, driven clockwise.
std::vector<Vector3> Stadium() {
    // Gives 28 points, seven for each straight and each arc. The arcs run from 1 to 7 because
    // their end points already belong to the straights, and a repeated point would leave a
    // zero-length segment.
    std::vector<Vector3> p;
    for (int i = 0; i <= 6; ++i) p.push_back({60, 0, -150 + 50.f * i});
    for (int i = 1; i < 8; ++i) {
        float a = Mathf::PI * i / 8;
        p.push_back({60 * std::cos(a), 0, 150 + 60 * std::sin(a)});
    }
    for (int i = 0; i <= 6; ++i) p.push_back({-60, 0, 150 - 50.f * i});
    for (int i = 1; i < 8; ++i) {
        float a = Mathf::PI + Mathf::PI * i / 8;
        p.push_back({60 * std::cos(a), 0, -150 + 60 * std::sin(a)});
    }
    // The points above are laid down counter-clockwise, so they are turned round to make both
    // bends right-handed.
    std::reverse(p.begin(), p.end());
    return p;
}

TEST(TrackGeometry, CircleHasItsLengthCurvatureAndEvenSamples) {
    TrackSpline t(Circle(100, 12), 1.f);
    EXPECT_NEAR(t.length(), 2 * Mathf::PI * 100, 3.f);
    for (size_t i = 0; i < t.samples().size(); i += 37) {
        const TrackFrame& f = t.samples()[i];
        EXPECT_NEAR(f.curvature, 1.f / 100, 0.0015f) << i;
        EXPECT_NEAR(f.position.magnitude(), 100, 1.f);
        // Right points at the centre of a right-hand loop.
        EXPECT_GT(Vector3::Dot(f.right, -f.position.normalized()), 0.99f);
    }
}

TEST(TrackGeometry, WaypointsAreEvenAndFaceTheDirectionOfTravel) {
    TrackSpline t(Stadium(), 1.f);
    auto wps = PlaceWaypoints(t, 40, 10.f);
    ASSERT_EQ(wps.size(), 40u);
    const float step = t.length() / 40;
    for (size_t i = 0; i < wps.size(); ++i) {
        const TrackPose& a = wps[i];
        const TrackPose& b = wps[(i + 1) % wps.size()];
        float along = t.Project(b.position) - t.Project(a.position);
        // The last pair runs from waypoint 39 back to 0 and crosses the lap's origin, which makes
        // the difference negative until a lap is added.
        if (along < 0) along += t.length();
        EXPECT_NEAR(along, step, 0.5f) << i;
        Vector3 towardNext = (b.position - a.position).normalized();
        // A pose faces along the road, not straight at the next point. The lap is about 977 m, so
        // a step is some 24 m; on a 60 m bend that puts the two about 12 degrees apart, a dot
        // product near 0.98.
        EXPECT_GT(Vector3::Dot(a.rotation * Vector3::forward(), towardNext), 0.9f) << i;
    }
}

TEST(TrackGeometry, GridSitsBehindTheLineWithTheLastSlotAtTheBack) {
    TrackSpline t(Stadium(), 1.f);
    const float line = 100.f;
    auto grid = PlaceGrid(t, line, 14.f);
    ASSERT_EQ(grid.size(), 8u);
    // Starting from the line itself makes the first slot pass the same order check as the later
    // ones.
    float prev = line;
    for (size_t i = 0; i < grid.size(); ++i) {
        float lateral = 0;
        float d = t.Project(grid[i].position, &lateral);
        EXPECT_LT(d, line) << i;
        EXPECT_LE(d, prev + 1e-3f) << "each slot is no further forward than the one before it: " << i;
        // Half of the 14 m road width passed to PlaceGrid.
        EXPECT_LT(std::fabs(lateral), 7.f) << "on the road: " << i;
        prev = d;
    }
    for (size_t i = 0; i < grid.size(); ++i)
        for (size_t j = i + 1; j < grid.size(); ++j)
            EXPECT_GT(Vector3::Distance(grid[i].position, grid[j].position), 3.f) << i << " " << j;
}

TEST(TrackGeometry, BrakeZonesSitBeforeEachBendWithTheCornerSpeed) {
    TrackSpline t(Stadium(), 1.f);
    auto zones = PlanBrakeZones(t, 170.f, 40.f);
    ASSERT_EQ(zones.size(), 2u);
    // The stadium has two bends of 60 m radius, so two zones with the speed for that radius are
    // expected, within 15%.
    float expected = CornerSpeedKmh(1.f / 60);
    for (const auto& z : zones) {
        EXPECT_NEAR(z.targetSpeed, expected, expected * 0.15f);
        EXPECT_LT(z.startDistance, z.endDistance);
        // The zone starts on a straight: low curvature 10 m into it.
        EXPECT_LT(std::fabs(t.At(z.startDistance + 10).curvature), 0.006f);
    }
}

TEST(TrackGeometry, RacingLinePullsToTheInsideOfBendsAndMatchesWaypointNumbering) {
    TrackSpline t(Stadium(), 1.f);
    auto centre = PlaceWaypoints(t, 60, 0);
    auto racing = PlaceLine(t, 60, 0, 0.f, 0.8f, 5.f);
    ASSERT_EQ(racing.size(), centre.size());
    int insideInBends = 0, bends = 0;
    for (size_t i = 0; i < racing.size(); ++i) {
        float lateral = 0;
        float d = t.Project(racing[i].position, &lateral);
        float dc = t.Project(centre[i].position);
        // Adding a lap and 50 before the modulo, then taking 50 off, keeps small differences of
        // either sign near zero, even across the origin. With a 977 m lap, d = 0.4 and dc = 976.8
        // give 50.6 - 50 = 0.6.
        EXPECT_NEAR(std::fmod(d - dc + t.length() + 50, t.length()) - 50, 0.f, 1.f) << i;
        EXPECT_LE(std::fabs(lateral), 5.f + 0.2f);
        // The bends have a curvature of about 1/60 = 0.0167, so this threshold picks points well
        // inside them and leaves out the straights.
        if (t.At(d).curvature > 0.012f) {
            ++bends;
            insideInBends += lateral > 1.f;  // clockwise: the inside is to the right
        }
    }
    ASSERT_GT(bends, 0);
    EXPECT_GT(insideInBends, bends * 3 / 4);
}

TEST(TrackGeometry, BankingTiltsTheRoadIntoTheBend) {
    TrackSpline t(Circle(80, 10), 1.f, 8.f);
    const TrackFrame& f = t.samples()[5];
    // Right-hand bend: the up vector leans towards the centre (to the right).
    Vector3 flatRight = Vector3::Cross(Vector3::up(), Vector3{f.forward.x, 0, f.forward.z}.normalized());
    // A tilt of 8 degrees gives sin 8 = 0.139 along the flat right vector, so 0.12 checks the
    // direction while leaving some room.
    EXPECT_GT(Vector3::Dot(f.up, flatRight), 0.12f);
    EXPECT_NEAR(Vector3::Angle(f.up, Vector3::up()), 8.f, 0.5f);
    EXPECT_NEAR(Vector3::Dot(f.up, f.forward), 0.f, 1e-3f);
}

TEST(TrackGeometry, TooFewPointsGiveAnEmptyTrack) {
    // Two points cannot enclose a loop. The result is an empty track of length zero, and placing
    // waypoints on it must return nothing instead of dividing up a lap that has no length.
    TrackSpline t({{0, 0, 0}, {10, 0, 0}}, 1.f);
    EXPECT_EQ(t.length(), 0.f);
    EXPECT_TRUE(PlaceWaypoints(t, 10).empty());
}

}  // namespace
}  // namespace apex
