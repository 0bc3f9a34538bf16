/*
 * Checks the meshes that MeshBuilder makes, and the Spline curves some of them follow, without
 * drawing anything. One parameterised suite runs the same winding and array checks over the cases
 * from Builders(), while the separate tests compare sizes, cap areas, offsets and texture repeats
 * with numbers worked out by hand. The JSON test goes through MeshBuilder::FromJson and expects
 * bad input to end in a FieldError whose text mentions the trouble. Each test builds its own
 * meshes, so the order they run in does not matter.
 */
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/json_private.h"

namespace apex {
namespace {

// The name becomes the last part of the gtest test name, so it must be unique and keep to
// characters gtest accepts there. Holding a function instead of a mesh moves the building into the
// test body.
struct BuilderCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> build;
};

// The lambdas run long after this function has returned, so they capture the point lists by value;
// a reference would dangle.
std::vector<BuilderCase> Builders() {
    const std::vector<Vector2> lShape = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};  // concave
    const std::vector<Vector3> curve = {{0, 0, 0}, {20, 0, 30}, {0, 0, 60}, {-30, 2, 30}};
    return {
        {"Box",
         [] {
             return MeshBuilder::Box({2, 1, 4});
         }},
        {"Cylinder", [] { return MeshBuilder::Cylinder(0.35f, 0.25f, 16); }},
        {"ExtrudeConcave", [=] { return MeshBuilder::ExtrudeProfile(lShape, 1.8f); }},
        {"ExtrudeClockwiseOutline",
         [=] {
             // The L runs counter-clockwise, so the reversed copy proves that either outline
             // direction gives outward faces. The copy is also needed because a by-value capture
             // is const inside the lambda.
             auto cw = lShape;
             std::reverse(cw.begin(), cw.end());
             return MeshBuilder::ExtrudeProfile(cw, 1.8f);
         }},
        {"RoadOpen", [=] { return MeshBuilder::RoadRibbon(Spline(curve, false), 12); }},
        {"RoadClosed", [=] { return MeshBuilder::RoadRibbon(Spline(curve, true), 12); }},
        {"Wall", [=] { return MeshBuilder::Wall(Spline(curve, true), 1, 0.3f); }},
        {"Plane",
         [] {
             return MeshBuilder::Plane({10, 20}, {2, 4});
         }},
    };
}

class MeshBuilders : public ::testing::TestWithParam<BuilderCase> {};

// Every triangle must be wound so its front faces along its vertex normals (the GL device culls
// back faces), and every array must line up.
TEST_P(MeshBuilders, ArraysMatchAndTrianglesFaceTheirNormals) {
    auto m = GetParam().build();
    ASSERT_FALSE(m->indices.empty());
    // A multiple of three keeps the t + 1 and t + 2 reads below in range.
    ASSERT_EQ(m->indices.size() % 3, 0u);
    EXPECT_EQ(m->normals.size(), m->positions.size());
    EXPECT_EQ(m->uvs.size(), m->positions.size());
    for (const Vector3& n : m->normals) EXPECT_NEAR(n.magnitude(), 1.f, 1e-4f);
    size_t degenerate = 0;
    for (size_t t = 0; t < m->indices.size(); t += 3) {
        uint32_t a = m->indices[t], b = m->indices[t + 1], c = m->indices[t + 2];
        // Asserted, not just expected, because the next line reads positions through these
        // indices.
        ASSERT_LT(std::max({a, b, c}), m->positions.size());
        Vector3 face = Vector3::Cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a]);
        // The cross product is twice the triangle's area in length, so a sliver has no usable
        // direction. Skipped triangles are counted, and the count must end at zero.
        if (face.magnitude() < 1e-7f) {
            ++degenerate;
            continue;
        }
        // Only the sign of the dot product matters, so the sum of the three normals is not scaled
        // back to unit length.
        Vector3 n = m->normals[a] + m->normals[b] + m->normals[c];
        EXPECT_GT(Vector3::Dot(face, n), 0.f) << "triangle " << t / 3 << " faces away from its normals";
    }
    EXPECT_EQ(degenerate, 0u);
}

INSTANTIATE_TEST_SUITE_P(All, MeshBuilders, ::testing::ValuesIn(Builders()),
                         [](const auto& i) { return std::string(i.param.name); });

// Adds up the triangles whose first normal has exactly `side` as its x, which picks one cap and
// skips the walls between the caps. Each adds half the length of its cross product: corners (0,0),
// (4,0), (4,1) give 4 * 1 / 2 = 2.
float CapArea(const Mesh& m, float side) {
    float area = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vector3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                      &c = m.positions[m.indices[t + 2]];
        if (m.normals[m.indices[t]].x != side) continue;
        area += Vector3::Cross(b - a, c - a).magnitude() * 0.5f;
    }
    return area;
}

TEST(MeshShapes, ExtrudedConcaveProfileCapsCoverExactlyTheOutline) {
    // An L of area 4*1 + 1*2 = 6: a wrong ear would cover the notch or leave holes.
    auto m = MeshBuilder::ExtrudeProfile({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, 2);
    EXPECT_NEAR(CapArea(*m, 1), 6.f, 1e-4f);
    EXPECT_NEAR(CapArea(*m, -1), 6.f, 1e-4f);
    // The width of 2 is centred on x, giving -1 to 1; the profile's first coordinate becomes z (up
    // to 4) and its second y (up to 3).
    Bounds b = m->bounds();
    EXPECT_NEAR(b.min.x, -1, 1e-5f);
    EXPECT_NEAR(b.max.x, 1, 1e-5f);
    EXPECT_NEAR(b.max.z, 4, 1e-5f);
    EXPECT_NEAR(b.max.y, 3, 1e-5f);
}

TEST(MeshShapes, BoundsFollowEditsAfterTheyWereRead) {
    auto m = MeshBuilder::Box({2, 2, 2});
    // This first read matters: bounds remembered from here would show up as stale in the checks
    // that follow.
    EXPECT_EQ(m->bounds().max, (Vector3{1, 1, 1}));
    m->positions[0] = {5, 0, 0};
    m->MarkChanged();
    EXPECT_EQ(m->bounds().max.x, 5.f) << "an edit marked as changed";
    MeshBuilder::AddVertex(*m, {0, -7, 0}, Vector3::up(), {0, 0});
    EXPECT_EQ(m->bounds().min.y, -7.f) << "a vertex added by a builder";
    // A 1 m box moved to z 9 reaches 9 + 0.5 = 9.5.
    m->Append(*MeshBuilder::Box({1, 1, 1}), {0, 0, 9});
    EXPECT_EQ(m->bounds().max.z, 9.5f) << "a mesh appended";
    Mesh copy = *m;
    copy.positions[1] = {0, 20, 0};
    copy.MarkChanged();
    EXPECT_EQ(copy.bounds().max.y, 20.f);
    EXPECT_EQ(m->bounds().max.y, 1.f) << "the original keeps its own";
}

TEST(MeshShapes, BoxAndCylinderHaveTheirSize) {
    Bounds b = MeshBuilder::Box({2, 1, 4})->bounds();
    EXPECT_EQ(b.size(), (Vector3{2, 1, 4}));
    EXPECT_EQ(b.center(), Vector3::zero());
    // The axis lies along x, so x is the width and y and z are the diameter, 2 * 0.5 = 1.
    Bounds c = MeshBuilder::Cylinder(0.5f, 0.3f, 32)->bounds();
    EXPECT_NEAR(c.size().x, 0.3f, 1e-5f);
    EXPECT_NEAR(c.size().y, 1.f, 1e-5f);
    EXPECT_NEAR(c.size().z, 1.f, 1e-5f);
}

TEST(MeshShapes, ConvexShapesHaveOutwardNormals) {
    // Catches a builder whose faces and normals agree with each other but point inwards.
    const std::vector<Vector2> rect = {{-2, 0}, {2, 0}, {2, 1}, {-2, 1}};
    for (auto m :
         {MeshBuilder::Box({2, 1, 4}), MeshBuilder::Cylinder(0.4f, 0.3f, 12), MeshBuilder::ExtrudeProfile(rect, 2)}) {
        // For a convex shape the centre lies inside, so an outward normal points away from it at
        // each vertex. The L would fail: its notch edge at 1 faces the centre at 2.
        Vector3 c = m->bounds().center();
        for (size_t i = 0; i < m->positions.size(); ++i)
            EXPECT_GT(Vector3::Dot(m->normals[i], m->positions[i] - c), 0.f) << m->description << " vertex " << i;
    }
    auto road = MeshBuilder::RoadRibbon(Spline({{0, 0, 0}, {50, 0, 50}, {0, 0, 100}}, false), 10);
    for (const Vector3& n : road->normals) EXPECT_GT(n.y, 0.99f);
}

TEST(Splines, ArcLengthOfAStraightLineAndWrapOfALoop) {
    Spline line({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}}, false);
    EXPECT_NEAR(line.length(), 200.f, 0.01f);
    EXPECT_NEAR(line.PointAt(50).z, 50.f, 0.05f);
    EXPECT_EQ(line.PointAt(500), line.PointAt(200));  // open ends clamp
    EXPECT_NEAR(Vector3::Dot(line.TangentAt(10), Vector3::forward()), 1.f, 1e-4f);

    Spline loop({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, true);
    EXPECT_LT(Vector3::Distance(loop.PointAt(loop.length()), loop.PointAt(0)), 0.01f);
    // Distances past the end of a loop wrap, so length + 10 is the same place as 10.
    EXPECT_LT(Vector3::Distance(loop.PointAt(loop.length() + 10), loop.PointAt(10)), 0.01f);
}

TEST(MeshShapes, RoadRibbonUvRunsAlongTheRoadAndSpansItsWidth) {
    Spline s({{0, 0, 0}, {0, 0, 1500}, {0, 0, 3000}}, false);
    auto road = MeshBuilder::RoadRibbon(s, 12, 10, 2);
    EXPECT_NEAR(road->uvs.back().y, 300.f, 0.1f);  // 3000 m at 10 m per repeat
    EXPECT_NEAR(road->bounds().size().x, 12.f, 1e-3f);
    EXPECT_NEAR(road->bounds().size().z, 3000.f, 0.5f);
    // 3000 / 2 = 1500 quads of two triangles; the tolerance of 2 allows one quad more or less.
    EXPECT_NEAR(static_cast<double>(road->triangleCount()), 3000.0, 2.0);  // one quad per 2 m
}

TEST(MeshShapes, OffsetStripsRunBesideTheRoad) {
    // Travelling +Z, right is +X: a kerb at offset 6.5 spans x 6..7, a barrier at -8 sits left.
    Spline s({{0, 0, 0}, {0, 0, 100}}, false);
    Bounds kerb = MeshBuilder::RoadRibbon(s, 1, 2, 2, 6.5f)->bounds();
    EXPECT_NEAR(kerb.min.x, 6, 1e-4f);
    EXPECT_NEAR(kerb.max.x, 7, 1e-4f);
    Bounds wall = MeshBuilder::Wall(s, 1, 0.4f, 2, -8)->bounds();
    EXPECT_NEAR(wall.center().x, -8, 1e-4f);
    EXPECT_NEAR(wall.size().x, 0.4f, 1e-4f);
    auto j = nlohmann::json::parse(R"({"kind":"road","points":[[0,0,0],[0,0,100]],"width":1,"offset":-6.5})");
    // The mirrored kerb spans -6.5 - 0.5 = -7 to -6, so its right edge is the one nearest the
    // road.
    EXPECT_NEAR(MeshBuilder::FromJson(j)->bounds().max.x, -6, 1e-4f);
}

TEST(MeshJson, BuildsEveryKindAndRejectsBadDescriptions) {
    using nlohmann::json;
    EXPECT_EQ(MeshBuilder::FromJson(json::parse(R"({"kind":"box","size":[1,2,3]})"))->bounds().size(),
              (Vector3{1, 2, 3}));
    EXPECT_FALSE(MeshBuilder::FromJson(json::parse(R"({"kind":"cylinder"})"))->indices.empty());
    EXPECT_FALSE(MeshBuilder::FromJson(json::parse(R"({"kind":"road","points":[[0,0,0],[0,0,10]],"width":8})"))
                     ->indices.empty());
    struct Bad {
        const char* json;
        const char* mentions;
    } bad[] = {
        {R"({"size":[1,1,1]})", "kind"},
        {R"({"kind":"sphere"})", "sphere"},
        {R"({"kind":"box","size":[1,1]})", "size"},
        {R"({"kind":"box","size":[1,0,1]})", "size"},
        {R"({"kind":"box","radius":2})", "radius"},
        {R"({"kind":"road","points":[[0,0,0]]})", "points"},
        {R"({"kind":"road","points":[[0,0,0],[1,"x",2]]})", "points"},
        {R"({"kind":"extrude","profile":[[0,0],[1,0],[1,1]],"width":-1})", "width"},
        {R"({"kind":"cylinder","segments":2.5})", "segments"},
        {R"([1,2])", "mesh"},
    };
    // Caught by hand because the message is checked too. The texts are all valid JSON, so the
    // error has to come from FromJson and not from the parser.
    for (const Bad& b : bad) {
        try {
            MeshBuilder::FromJson(json::parse(b.json));
            ADD_FAILURE() << "accepted " << b.json;
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace apex
