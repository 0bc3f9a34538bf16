/*
 * Runs the track builder on small scenes written as JSON and checks the object tree it leaves:
 * waypoints, driving lines, layouts, pickups, hazards, zones, surfaces and scenery. Load writes
 * and loads the scene, then a test reaches the results by path, so it has to come before a lookup.
 * Input that is refused surfaces as a DataError thrown out of Load, and those tests compare part
 * of its text with the field at fault.
 */
#include "race/track_builder.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "race/level.h"
#include "race/track_visuals.h"
#include "race/waypoints.h"
#include "support/engine_fixture.h"

namespace apex::test {
namespace {

class TrackBuilderTest : public EngineTest {
protected:
    // A right-hand loop seen from above: up the z axis, across to x = 300 and back. The last point
    // does not repeat the first. Straight lines between the points, closed at the end, add up to
    // about 1370 m.
    static constexpr const char* kLoop = "[0,0,0],[0,0,300],[150,0,420],[300,0,300],[300,0,0],[150,0,-120]";
    // `style`: more components of the track object, e.g. `,{"type":"TrackStyle",...}`.
    void Load(const std::string& builderFields, const std::string& points = kLoop, const std::string& style = "") {
        // Both extra strings are pasted in unchanged, so a non-empty one has to start with its own
        // comma. `builderFields` lands inside the TrackBuilder object, `style` after it in the
        // component list. Left empty, they still give valid JSON.
        WriteAsset("scenes/1.json", R"({"objects":[{"name":"Track","components":[{"type":"TrackBuilder",
            "controlPoints":[)" + points +
                                        "]" + builderFields + "}" + style + "]}]}");
        // The file name is the same on each call, so a second Load in one test replaces the first
        // scene's text before loading it again.
        SceneManager::LoadSceneNow("1");
    }
};

TEST_F(TrackBuilderTest, BuildsWaypointsLinesAndLayoutsThatAgree) {
    Load(R"(,"layoutStarts":[60, 500],"layoutStartLaps":[0, 1])");
    auto* rank = SceneManager::FindPath("Track/RankWaypoints")->GetComponent<RankWaypointsContainer>();
    ASSERT_NE(rank, nullptr);
    const size_t n = rank->waypoints.size();
    ASSERT_GE(n, 8u);
    for (const char* line : {"Track/AIPaths/RacingLine", "Track/AIPaths/WideLine"}) {
        auto* path = SceneManager::FindPath(line)->GetComponent<AIWaypointsContainer>();
        // This has to stop the test on a mismatch, because the loop below indexes both lists with
        // the rank count.
        ASSERT_EQ(path->waypoints.size(), n) << line;
        // The lines may lie to the side of the rank waypoints but not slide along the road: point
        // i of a line must be within 7 m of rank waypoint i. Code that carries an index from one
        // list to the other depends on this.
        for (size_t i = 0; i < n; ++i)
            EXPECT_LT(Vector3::Distance(path->waypoints[i]->position(), rank->waypoints[i]->position()), 7.f)
                << line << " point " << i << " is numbered like rank waypoint " << i;
    }
    // One Level object is expected for each entry of layoutStarts, numbered in the same order. The
    // start laps were given as 0 and 1, so each one equals its layout's index.
    for (int li = 0; li < 2; ++li) {
        GameObject* lo = SceneManager::FindPath("Track/Level" + std::to_string(li));
        auto* level = lo->GetComponent<Level>();
        ASSERT_EQ(level->aiSpawnPoint.size(), 8u);
        for (auto& p : level->aiSpawnPoint) EXPECT_TRUE(p);
        // The player shares the last of the eight grid slots; it must be the very same object, not
        // a copy at the same place.
        EXPECT_EQ(level->playerSpawnPoint.get(), level->aiSpawnPoint[7].get());
        EXPECT_EQ(level->Go.get(), lo->Find("START/Font_GO"));
        EXPECT_EQ(level->Go->tag, "StartPos");
        EXPECT_EQ(level->startLap, li);
        // The current waypoint is the one before startRank, counted round the lap. Adding n before
        // the modulo keeps the result from going negative: with n = 40 and startRank 0 it gives
        // 39, not -1.
        EXPECT_EQ(level->currentRankWayPoint, (level->startRank + static_cast<int>(n) - 1) % static_cast<int>(n));
        // The rank waypoint that completes a lap is ahead of the grid, the one before it behind.
        Vector3 grid = level->aiSpawnPoint[0]->position();
        Transform* ahead = rank->waypoints[level->startRank].get();
        Transform* behind = rank->waypoints[level->currentRankWayPoint].get();
        // The sign of the dot product tells the side of the waypoint's line: positive means the
        // waypoint is still ahead of the grid along its own direction of travel, negative means it
        // has been passed.
        EXPECT_GT(Vector3::Dot(ahead->position() - grid, ahead->forward()), 0.f);
        EXPECT_LT(Vector3::Dot(behind->position() - grid, behind->forward()), 0.f);
    }
}

TEST_F(TrackBuilderTest, PlacesTaggedItemsAndBrakeZonesDeterministically) {
    // No fields are given, so the counts below are those of the builder's defaults; changing a
    // default for the nitro pickups changes what this test expects.
    Load("");
    auto tags = [](const char* path) {
        std::vector<std::string> t;
        for (auto& c : SceneManager::FindPath(path)->children()) t.push_back(c->tag);
        return t;
    };
    auto pickups = tags("Track/Pickups");
    EXPECT_EQ(std::count(pickups.begin(), pickups.end(), "NOS1"), 6);
    EXPECT_EQ(std::count(pickups.begin(), pickups.end(), "NOS2"), 2);
    auto hazards = tags("Track/Hazards");
    // Only the presence of each kind is required, since the number of hazards of one kind is left
    // open.
    for (const char* t : {"Tie", "Mutou", "LuZhang"}) EXPECT_GT(std::count(hazards.begin(), hazards.end(), t), 0) << t;
    GameObject* zones = SceneManager::FindPath("Track/BrakeZones");
    ASSERT_GE(zones->children().size(), 2u);
    for (auto& z : zones->children()) {
        float v = z->GetComponent<AIBrakeZone>()->targetSpeed;
        EXPECT_GT(v, 40.f);
        EXPECT_LT(v, 170.f);
    }
    // The position is copied out before the second Load, so the comparison needs nothing from the
    // first scene's objects.
    Vector3 first = SceneManager::FindPath("Track/Pickups/SmallNitro0")->transform()->position();
    Load("");
    // The comparison has no tolerance: placement has to come out identical from identical input,
    // so anything random in it needs a fixed seed.
    EXPECT_EQ(SceneManager::FindPath("Track/Pickups/SmallNitro0")->transform()->position(), first);
}

TEST_F(TrackBuilderTest, BadParametersNameTheField) {
    // Messages are searched for as substrings, so text before or after them, such as the scene
    // path, does not matter.
    struct Case {
        const char* fields;
        const char* message;
    } cases[] = {
        {R"(,"roadWidth":3)", "Track: TrackBuilder: roadWidth: must be between 6 and 40 metres"},
        {R"(,"layoutStarts":[])", "Track: TrackBuilder: layoutStarts: at least one layout is needed"},
        {R"(,"layoutStarts":[10,20],"layoutStartLaps":[1])",
         "Track: TrackBuilder: layoutStartLaps: needs one entry per layout start"},
    };
    for (const Case& c : cases) {
        try {
            Load(c.fields);
            // Reached only if Load returned without throwing. It records a failure without leaving
            // the test, so the remaining cases still run.
            ADD_FAILURE() << c.fields;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Numbers that once overflowed the sampler or made it run out of memory.
TEST_F(TrackBuilderTest, OutOfWorldNumbersAreRefusedBeforeSampling) {
    // The cases are stopped at different stages. 1e38 still fits a float and gets as far as the
    // coordinate limit, while 1e308 fits only a double and is refused while the number is read,
    // hence the other wording. The long lap has coordinates of at most 9000, but its straight
    // lines add up to 108 km, so only the length check can catch it. A spacing of 0.0000001 would
    // mean three billion samples on a 300 m straight.
    struct Case {
        const char* points;
        const char* fields;
        const char* message;
    } cases[] = {
        {"[0,0,0],[0,0,300],[1e38,0,420],[300,0,0]", "",
         "scenes/1.json: Track: TrackBuilder: controlPoints[2]: each coordinate"},
        {"[0,0,0],[0,0,300],[1e308,0,420],[300,0,0]", "",
         "Track: TrackBuilder.controlPoints: [2]: number out of range"},
        {"[0,0,0],[0,0,300],[150,0,9223372036854775807],[300,0,0]", "",
         "Track: TrackBuilder: controlPoints[2]: each coordinate"},
        {"[0,0,0],[0,0,300],[150,0,-99999999],[300,0,0]", "", "Track: TrackBuilder: controlPoints[2]: each coordinate"},
        {"[0,0,0],[0,0,9000],[9000,0,9000],[9000,0,-9000],[-9000,0,-9000],[-9000,0,9000],[0,0,9000],[0,0,-9000]", "",
         "Track: TrackBuilder: controlPoints: the lap is longer than"},
        {"[0,0,0],[0,0,300],[150,0,420],[300,0,0]", R"(,"spacing":0.0000001)",
         "Track: TrackBuilder: spacing: must be between"},
        {"[0,0,0],[0,0,300],[150,0,420],[300,0,0]", R"(,"banking":1000)",
         "Track: TrackBuilder: banking: must be between"},
        {"[0,0,0],[0,0,300],[150,0,420],[300,0,0]", R"(,"smallNitro":2000000000)",
         "Track: TrackBuilder: smallNitro: must be between"},
        {"[0,0,0],[0,0,300],[150,0,420],[300,0,0]", R"(,"waypointCount":100000000)",
         "Track: TrackBuilder: waypointCount: must be between"},
        {"[0,0,0],[0,0,300],[150,0,420],[300,0,0]", R"(,"layoutStarts":[-5])",
         "Track: TrackBuilder: layoutStarts[0]: must be between"},
    };
    for (const Case& c : cases) {
        try {
            // Load takes the builder fields first and the points second, the reverse of their
            // order in the struct.
            Load(c.fields, c.points);
            ADD_FAILURE() << c.points << c.fields;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(TrackBuilderTest, TheLookComesFromTheSceneAndBadScenerySaysSo) {
    Load("", kLoop,
         R"(,{"type":"TrackStyle","name":"coast","sunIntensity":1.25,"scenery":"palms","streetLights":false})");
    // The sun is looked up below Track, so the light belongs to the built track and takes its
    // intensity from the style component.
    auto* sun = SceneManager::FindPath("Track/Sun")->GetComponent<Light>();
    EXPECT_FLOAT_EQ(sun->intensity, 1.25f);
    EXPECT_NE(SceneManager::FindPath("Track/Scenery/Leaves"), nullptr) << "palms have leaves";
    EXPECT_EQ(SceneManager::FindPath("Track/Scenery/Lights"), nullptr) << "no street lights by day";
    Load("");  // no style authored: the night city
    EXPECT_NE(SceneManager::FindPath("Track/Scenery/Lights"), nullptr);
    EXPECT_EQ(SceneManager::FindPath("Track/Scenery/Leaves"), nullptr);
    try {
        // The style is read from text, so an unknown kind has to be refused with the accepted
        // names listed; adding a kind means extending the expected message below.
        Load("", kLoop, R"(,{"type":"TrackStyle","scenery":"jungle"})");
        ADD_FAILURE() << "an unknown scenery kind loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Track: TrackStyle.scenery: expected one of buildings, palms, rocks, "
                                             "pines, stands, trees, got \"jungle\""),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(TrackBuilderTest, WhatCarsDriveIntoIsATriggerVolume) {
    Load("");
    for (auto& g : SceneManager::FindPath("Track/Pickups")->children()) {
        auto* c = g->GetComponent<SphereCollider>();
        ASSERT_NE(c, nullptr) << g->name;
        EXPECT_TRUE(c->isTrigger);
        // The radius follows the tag: 2.2 for NOS2 and 1.8 for the other pickups.
        EXPECT_FLOAT_EQ(c->radius, g->tag == "NOS2" ? 2.2f : 1.8f);
        EXPECT_NE(g->GetComponent<MeshRenderer>(), nullptr) << g->name << " is seen";
    }
    for (auto& g : SceneManager::FindPath("Track/Hazards")->children()) {
        auto* body = g->GetComponent<Rigidbody>();
        auto* c = g->GetComponent<BoxCollider>();
        // Both components are dereferenced next, so a missing one has to end the test here.
        ASSERT_TRUE(body && c) << g->name;
        EXPECT_TRUE(body->isKinematic);
        EXPECT_TRUE(c->isTrigger);
    }
    for (const char* group : {"Track/BrakeZones", "Track/StarZones"})
        for (auto& g : SceneManager::FindPath(group)->children()) {
            auto* c = g->GetComponent<BoxCollider>();
            ASSERT_NE(c, nullptr) << g->name;
            EXPECT_TRUE(c->isTrigger);
            EXPECT_EQ(g->layer, 2) << g->name << " stays out of raycasts";
            // With the scale left at one, the collider's size is the zone's real size in metres,
            // which the length check on Zone0 below relies on.
            EXPECT_EQ(g->transform()->localScale(), Vector3::one());
        }
    auto* zone = SceneManager::FindPath("Track/BrakeZones/Zone0")->GetComponent<BoxCollider>();
    EXPECT_GE(zone->size.z, 10.f) << "the zone's length became the volume's size";
}

TEST_F(TrackBuilderTest, SurfacesAreDrawnInPiecesButCollideWhole) {
    Load("");
    // The length comes from the builder's own spline, so the expected number of pieces follows the
    // lap if the loop changes.
    const float lap = SceneManager::FindPath("Track")->GetComponent<TrackBuilder>()->spline()->length();
    for (const char* path : {"Track/Road", "Track/Kerbs", "Track/Runoff", "Track/Walls"}) {
        SCOPED_TRACE(path);
        GameObject* whole = SceneManager::FindPath(path);
        auto* collider = whole->GetComponent<MeshCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(whole->GetComponent<MeshRenderer>(), nullptr) << "drawn by its pieces";
        // About one piece per 100 m, with one fewer accepted: a 1400 m lap needs at least 13. The
        // subtraction is unsigned, so the lap has to be at least 100 m long for the bound to make
        // sense.
        ASSERT_GE(whole->children().size(), static_cast<size_t>(lap / 100.f) - 1);
        size_t drawn = 0;
        for (auto& piece : whole->children()) {
            auto* r = piece->GetComponent<MeshRenderer>();
            ASSERT_NE(r, nullptr) << piece->name;
            drawn += r->mesh->triangleCount();
            Bounds b = r->worldBounds();
            // The larger horizontal extent is measured on the world box, which also takes in the
            // width of the surface and any bend, hence 160 rather than 100.
            EXPECT_LT(std::max(b.size().x, b.size().z), 160.f) << piece->name << " spans about 100 m of road";
            EXPECT_EQ(piece->layer, whole->layer);
            // Far off a piece draws a lighter mesh over the same stretch, meeting its neighbours
            // (a short last piece may go without).
            if (!r->farMesh) {
                // Only the last child may lack a far mesh; a gap anywhere else fails here.
                EXPECT_EQ(piece.get(), whole->children().back().get()) << piece->name;
                continue;
            }
            EXPECT_GT(r->farDistance, 0.f);
            // The far mesh must have less than a third of the triangles: a near mesh of 300 allows
            // at most 99.
            EXPECT_LT(r->farMesh->triangleCount() * 3, r->mesh->triangleCount()) << piece->name;
            Bounds fb = r->farMesh->bounds(), nb = r->mesh->bounds();
            // The distances between the two minimum corners and the two maximum corners are added,
            // so together they may drift less than 1 m.
            EXPECT_LT(Vector3::Distance(fb.min, nb.min) + Vector3::Distance(fb.max, nb.max), 1.f) << piece->name;
        }
        if (std::string(path) == "Track/Road")  // one strip: its end cross-sections open and close it
            for (auto& piece : whole->children()) {
                auto* r = piece->GetComponent<MeshRenderer>();
                if (!r->farMesh) continue;
                const Mesh &near = *r->mesh, &far = *r->farMesh;
                const size_t n = near.positions.size(), m = far.positions.size();
                // A cross-section of the road is two vertices, so the first two and the last two
                // are compared, the latter counted back from the end. They must be exactly equal:
                // a far piece can lie next to a near one, and any difference would open a crack
                // between them.
                for (size_t i : {size_t{0}, size_t{1}}) {
                    EXPECT_EQ(far.positions[i], near.positions[i]) << piece->name << " first section";
                    EXPECT_EQ(far.positions[m - 1 - i], near.positions[n - 1 - i]) << piece->name << " last section";
                }
            }
        // The collider holds three indices per triangle. Equal totals show that no stretch is lost
        // or drawn twice when the surface is split.
        EXPECT_EQ(drawn, collider->triangles.size() / 3) << "the pieces draw exactly what collides";
    }
    GameObject* lights = SceneManager::FindPath("Track/Scenery/Lights");
    ASSERT_NE(lights, nullptr);
    EXPECT_GT(lights->children().size(), 3u) << "scenery is split along the lap too";
}

}  // namespace
}  // namespace apex::test
