// Baked navigation meshes: the same road gives the same bytes, a matching bake is used as it is,
// a missing or stale one is rebuilt with a log line, and nothing is built where nothing needs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "support/engine_fixture.h"

namespace apex::test {
namespace {

// Gives every test a scene named "Bake" with a single road strip. The name matters, as it decides
// both the cache entry and the file, nav/Bake.nav under root_.
class NavBakeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The mesh cache is static and keyed by scene name, so a mesh from an earlier test would
        // otherwise be served here.
        NavMesh::ClearCache();
        // An ofstream does not create directories; without this one WriteBake would write nothing
        // and report no error.
        std::filesystem::create_directories(root_ / "nav");
        SceneManager::Activate(std::make_unique<Scene>("Bake"));
        road = GameObject::Create("Road");
        road->layer = Layers::NameToLayer("Road");
        // A straight 8 m x 60 m strip, wound to face up.
        road->AddComponent<MeshCollider>()->SetMesh({{-4, 0, 0}, {-4, 0, 60}, {4, 0, 60}, {4, 0, 0}},
                                                    {0, 1, 2, 0, 2, 3});
    }
    void TearDown() override {
        NavMesh::ClearCache();
        EngineTest::TearDown();
    }
    // Binary mode keeps the bytes as they are on platforms that translate line ends in text files.
    void WriteBake(const std::string& bytes) {
        std::ofstream(root_ / NavMesh::BakedPath("Bake"), std::ios::binary) << bytes;
    }
    Scene* scene() { return SceneManager::GetActiveScene(); }
    GameObject* road = nullptr;
};

TEST_F(NavBakeTest, AMatchingBakeIsUsedAsItIsAndAStaleOneIsRebuiltAndSaid) {
    auto bytes = NavMesh::Bake(scene());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(NavMesh::Bake(scene()), bytes) << "the same road bakes the same bytes";
    // Nothing has been written to disk yet; baking alone only returns the bytes.
    EXPECT_FALSE(NavMesh::BakedIsCurrent(scene()));
    WriteBake(*bytes);
    EXPECT_TRUE(NavMesh::BakedIsCurrent(scene()));

    auto loaded = NavMesh::ForScene(scene());
    ASSERT_TRUE(loaded);
    // The rebuild always leaves a log line, so its absence shows that the mesh came from the file.
    EXPECT_FALSE(Log::Contains("navigation mesh for")) << "a current bake is not rebuilt";
    Vector3 on;
    EXPECT_TRUE(loaded->SamplePosition({0, 0.5f, 30}, {1, 2, 1}, on));
    EXPECT_EQ(loaded->polygonCount(),
              NavMesh::Build({{-4, 0, 0}, {-4, 0, 60}, {4, 0, 60}, {4, 0, 0}}, {0, 1, 2, 0, 2, 3})->polygonCount());

    // Moving the road makes both the file and the mesh in the cache out of date, so ForScene has
    // to return a new one.
    road->transform()->SetPosition({0, 0, 5});
    EXPECT_FALSE(NavMesh::BakedIsCurrent(scene()));
    auto rebuilt = NavMesh::ForScene(scene());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, loaded);
    EXPECT_TRUE(Log::Contains("navigation mesh for \"Bake\": the baked mesh is stale (nav/Bake.nav), built"));
    // The strip ran from z = 0 to 60 and now runs from 5 to 65, so z = 64 is road only in the
    // rebuilt mesh.
    EXPECT_TRUE(rebuilt->SamplePosition({0, 0.5f, 64}, {1, 2, 1}, on)) << "the moved road";
}

TEST_F(NavBakeTest, AMissingOrDamagedBakeIsRebuiltAndSaid) {
    struct Case {
        const char* what;
        std::string file;  // empty: no file
        const char* line;
    } cases[] = {
        {"missing", "", "no baked mesh (nav/Bake.nav)"},
        {"cut short", "APXNAV", "the baked mesh is unreadable"},
        {"not a bake", std::string(64, 'x'), "the baked mesh is unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the mesh built for the previous case would be served and the file never
        // looked at.
        NavMesh::ClearCache();
        // Two cases expect the same text, so an old line would let the later one pass by itself.
        Log::ClearRecent();
        std::filesystem::remove(root_ / NavMesh::BakedPath("Bake"));
        if (!c.file.empty()) WriteBake(c.file);
        auto mesh = NavMesh::ForScene(scene());
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->polygonCount(), 0);
        EXPECT_TRUE(Log::Contains(c.line));
    }
    auto bytes = NavMesh::Bake(scene());
    // Unlike the short text above, this file starts as a real bake and breaks off only near its
    // end, so the damage shows late in reading.
    bytes->resize(bytes->size() - 10);  // a truncated tile
    NavMesh::ClearCache();
    Log::ClearRecent();
    WriteBake(*bytes);
    EXPECT_TRUE(NavMesh::ForScene(scene()));
    EXPECT_TRUE(Log::Contains("the baked mesh is unreadable"));
}

TEST_F(NavBakeTest, TheLoadReadiesTheMeshOnlyWhereSomethingUsesIt) {
    Frames(2);
    EXPECT_FALSE(NavMesh::Cached("Bake")) << "no agent and no bake: nothing built";
    GameObject::Create("Car")->AddComponent<NavMeshAgent>();
    // A second scene is needed because the mesh is readied while a scene loads, and the first one
    // has already run its frames.
    SceneManager::Activate(std::make_unique<Scene>("Bake2"));
    GameObject* r2 = GameObject::Create("Road");
    r2->layer = Layers::NameToLayer("Road");
    r2->AddComponent<MeshCollider>()->SetMesh({{-4, 0, 0}, {-4, 0, 60}, {4, 0, 60}, {4, 0, 0}}, {0, 1, 2, 0, 2, 3});
    GameObject::Create("Car")->AddComponent<NavMeshAgent>();
    Frames(1);
    EXPECT_TRUE(NavMesh::Cached("Bake2")) << "an agent in the scene: ready during the load";
}

}  // namespace
}  // namespace apex::test
