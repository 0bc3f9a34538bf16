// Merged drawing of a hierarchy's rigid parts: fewer draws, the same picture, and every later
// change to a part (shown, hidden, recoloured, moved, replaced) still seen.
#include "platform/render/mesh_batch.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/renderer.h"
#include "support/frame_content.h"

namespace apex {
namespace {

// Checks that merging a hierarchy's parts lowers the number of draws and changes nothing in the
// picture. The fixture builds a kart of eight parts with the batch on its root, and the tests
// compare the merged frame with the same tree drawn while the batch is disabled. One by one the
// kart takes 8 draws; merged it takes 5, three for six parts plus the wheel and the glass. A
// change to a part is followed by a stepped or a collected frame before it is checked, because
// that is when the batch notices it.
std::shared_ptr<Material> Mat(const char* shader, Color c, float gloss = 0.5f) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_DiffuseColor", c);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

class MeshBatchTest : public ::testing::Test {
protected:
    // The scene's own box is hidden so that Draws() counts the kart's parts and nothing else.
    void SetUp() override {
        Screen::SetSize(1280, 720);
        Renderer::Install(std::make_unique<NullRenderDevice>());
        test::LoadRenderScene();
        SceneManager::FindPath("Box")->SetActive(false);
        root = GameObject::Create("Kart");
        root->transform()->SetPosition({1, -0.5f, 3});
        root->transform()->SetRotation(Quaternion::Euler({0, 30, 0}));
        paint = Mat("Standard", {0.9f, 0.3f, 0.1f, 1}, 0.8f);
        body = Part("Body", root, {0, 0, 0}, MeshBuilder::Box({2, 0.5f, 3}), paint);
        // The roof hangs under the body, not the root, so its place depends on two levels of
        // parents and hiding the body hides it too.
        roof = Part("Roof", body->gameObject(), {0, 0.4f, -0.2f}, MeshBuilder::Box({1.6f, 0.3f, 1.5f}), paint);
        roof->transform()->SetLocalRotation(Quaternion::Euler({5, 0, 0}));
        body->transform()->SetLocalScale({1.1f, 1.4f, 0.8f});  // the roof's normals need the inverse transpose
        // Equal materials, each its own copy.
        trimL = Part("TrimL", root, {-1.05f, -0.1f, 0}, MeshBuilder::Box({0.05f, 0.1f, 2}),
                     Mat("Standard", {0.05f, 0.05f, 0.05f, 1}, 0.3f));
        Part("TrimR", root, {1.05f, -0.1f, 0}, MeshBuilder::Box({0.05f, 0.1f, 2}),
             Mat("Standard", {0.05f, 0.05f, 0.05f, 1}, 0.3f));
        // Lamps that differ only in colour.
        GameObject* lamps = GameObject::Create("Lamps", root);
        lampL = Part("LampL", lamps, {-0.6f, 0, 1.5f}, MeshBuilder::Box({0.3f, 0.1f, 0.05f}),
                     Mat("Unlit", {1, 1, 0.8f, 1}));
        Part("LampR", lamps, {0.6f, 0, 1.5f}, MeshBuilder::Box({0.3f, 0.1f, 0.05f}),
             Mat("Unlit", {0.9f, 0.05f, 0.05f, 1}));
        wheel = Part("Wheel", root, {-1, -0.3f, 1}, MeshBuilder::Cylinder(0.35f, 0.25f, 12),
                     Mat("Standard", {0.1f, 0.1f, 0.1f, 1}));
        glass = Part("Glass", root, {0, 0.5f, 0.4f}, MeshBuilder::Box({1.5f, 0.3f, 0.1f}),
                     Mat("Standard", {0.5f, 0.6f, 0.9f, 0.5f}));
        batch = root->AddComponent<MeshBatch>();
        batch->dynamicParts.push_back(wheel->transform());
    }
    void TearDown() override {
        GameLoop::Reset();
        SceneManager::UnloadAll();
        Renderer::Uninstall();
    }
    // Places the part in its parent's space. The material is passed as a shared pointer: giving
    // `paint` twice makes body and roof use one object, while a fresh Mat() gives a part its own.
    static MeshRenderer* Part(const char* name, GameObject* parent, Vector3 at, std::shared_ptr<Mesh> mesh,
                              std::shared_ptr<Material> mat) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform()->SetLocalPosition(at);
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->sharedMaterial = std::move(mat);
        return r;
    }
    // The frame as drawn now, and as the parts would draw one by one.
    void ExpectLooksLikeItsParts(const std::string& what) {
        test::StepFrames(1);
        RenderFrame merged = Renderer::CollectFrame();
        const auto mergedContent = test::FrameContent(merged);  // before a rebuild frees what it points at
        // No frame is stepped between the two collections, so the parts draw themselves from the
        // same poses and any difference comes from the merging.
        batch->SetEnabled(false);
        RenderFrame alone = Renderer::CollectFrame();
        EXPECT_TRUE(test::SameContent(mergedContent, test::FrameContent(alone))) << what;
        // Equal content alone would also pass if the batch did nothing, so the merged frame must
        // have strictly fewer items. At least two visible parts therefore have to be merged at
        // every call.
        EXPECT_LT(merged.cameras[0].items.size(), alone.cameras[0].items.size()) << what;
        batch->SetEnabled(true);
        test::StepFrames(1);
    }
    // Counts what the first camera draws. Collecting is not passive: it can build or rebuild the
    // batch, as the headless test shows.
    size_t Draws() { return Renderer::CollectFrame().cameras[0].items.size(); }

    // These point at objects of the loaded scene and are good until a test destroys the object or
    // TearDown unloads the scene.
    GameObject* root = nullptr;
    std::shared_ptr<Material> paint;
    MeshRenderer *body = nullptr, *roof = nullptr, *trimL = nullptr, *lampL = nullptr, *wheel = nullptr,
                 *glass = nullptr;
    MeshBatch* batch = nullptr;
};

TEST_F(MeshBatchTest, DrawsEachMaterialOnceAndShowsTheSameTriangles) {
    ExpectLooksLikeItsParts("as built");
    // Body+roof (one shared material), the two trims (equal ones), the two lamps (colour in the
    // vertices), then the wheel (a dynamic part) and the glass (blended) by themselves.
    EXPECT_EQ(Draws(), 5u);
    EXPECT_EQ(batch->drawCount(), 3u);
    EXPECT_EQ(batch->batchedCount(), 6u);
    EXPECT_TRUE(body->enabled()) << "the parts stay enabled for the game";
    EXPECT_TRUE(body->batched());
    EXPECT_FALSE(wheel->batched());
    EXPECT_FALSE(glass->batched());
    EXPECT_EQ(root->Find("Lamps/LampL"), lampL->gameObject()) << "names still find the parts";
}

TEST_F(MeshBatchTest, BuildsForTheFirstFrameDrawnAndNotWhileNoneIs) {
    Renderer::Uninstall();  // headless: frames run, none is drawn
    test::StepFrames(3);
    EXPECT_EQ(batch->builds(), 0u);
    EXPECT_FALSE(body->batched());
    Renderer::Install(std::make_unique<NullRenderDevice>());
    EXPECT_EQ(Draws(), 5u) << "the first frame collected is merged already";
    EXPECT_EQ(batch->builds(), 1u);
    // The merged draw for body and roof drops out as a whole: 5 - 1 = 4. No frame is stepped here,
    // so the collection itself has to notice the change and rebuild.
    body->gameObject()->SetActive(false);
    EXPECT_EQ(Draws(), 4u) << "hiding the body (and its roof) shows in the next frame collected";
    EXPECT_EQ(batch->builds(), 2u);
}

TEST_F(MeshBatchTest, ChangesToPartsAfterTheBuildShowAsIfTheyDrewThemselves) {
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on each other: each starts from what the earlier ones left. The lamps'
    // group, for example, stays hidden from the third step until the lamp colour step shows it
    // again. Reordering or removing a step changes what later ones test.
    const std::vector<Change> changes = {
        {"a part's object hidden", [&] { lampL->gameObject()->SetActive(false); }},
        {"and shown again", [&] { lampL->gameObject()->SetActive(true); }},
        {"a group's parent hidden", [&] { lampL->transform()->parent()->gameObject()->SetActive(false); }},
        {"a renderer disabled", [&] { trimL->SetEnabled(false); }},
        {"and enabled", [&] { trimL->SetEnabled(true); }},
        {"the shared paint changed",
         [&] {
             paint->SetColor("_DiffuseColor", {0.1f, 0.8f, 0.2f, 1});
         }},
        {"one of two equal materials recoloured",
         [&] {
             trimL->material()->SetColor("_DiffuseColor", {0.7f, 0.7f, 0.7f, 1});
         }},
        {"a lamp's colour changed",
         [&] {
             // Undoes the hiding of the group; without it the new colour would sit on a lamp that
             // is not drawn and the step would prove nothing.
             lampL->gameObject()->transform()->parent()->gameObject()->SetActive(true);
             lampL->material()->SetColor("_DiffuseColor", {0.2f, 0.4f, 1, 1});
         }},
        {"a part given another material",
         [&] {
             roof->sharedMaterial = Mat("Standard", {1, 1, 0, 1});
         }},
        {"a part given another mesh",
         [&] {
             body->mesh = MeshBuilder::Box({2.2f, 0.6f, 3.2f});
         }},
        {"a mesh edited",
         [&] {
             // Writing into the array notifies nobody, so MarkChanged has to follow, or the batch
             // could not tell that its merged copy is stale.
             body->mesh->positions[0] = body->mesh->positions[0] * 1.1f;
             body->mesh->MarkChanged();
         }},
        {"a part stops casting shadows", [&] { roof->castShadows = false; }},
        {"a part set to the pose it has",
         [&] { trimL->transform()->SetLocalPosition(trimL->transform()->localPosition()); }},
        {"a part moved",
         [&] {
             // Checked here because the pose was set in the previous step and frames have run
             // since; the next line then moves the trim for real.
             EXPECT_TRUE(trimL->batched()) << "set to the pose it had, it stays in the batch";
             trimL->transform()->SetLocalPosition({-1.2f, -0.1f, 0.3f});
         }},
        {"the whole tree moved",
         [&] {
             root->transform()->SetPosition({-1, 0, 4});
         }},
        {"a part destroyed", [&] { DestroyImmediate(roof->gameObject()); }},
    };
    test::StepFrames(1);
    for (const Change& c : changes) {
        c.apply();
        ExpectLooksLikeItsParts(c.what);
    }
    EXPECT_FALSE(trimL->batched()) << "a part that moves draws itself from then on";
}

// The batch keeps each part's chain of transforms; one taken from under its group, the group
// then destroyed, must be seen to have moved without the gone group being read.
TEST_F(MeshBatchTest, APartTakenOutOfAGroupThatIsThenDestroyedDrawsWhereItIs) {
    // The batch has to be built while the lamp still sits under the group, so that the chain it
    // keeps includes the object destroyed below.
    test::StepFrames(1);
    GameObject* lamps = lampL->transform()->parent()->gameObject();
    lampL->transform()->SetParent(root->transform());
    DestroyImmediate(lamps);
    ExpectLooksLikeItsParts("the lamp on its own");
    EXPECT_FALSE(lampL->batched());
}

TEST_F(MeshBatchTest, EditsOfTheOneSharedMaterialNeedNoRebuild) {
    test::StepFrames(2);
    // Taken once the tree has settled; the count only has to stay equal. Body and roof use the
    // same material object, so the merged draw can go on using it and pick up new values.
    const uint64_t builds = batch->builds();
    paint->SetColor("_DiffuseColor", {0.2f, 0.2f, 0.9f, 1});
    paint->SetFloat("_ReflectionStrength", 0.4f);
    test::StepFrames(2);
    EXPECT_EQ(batch->builds(), builds);
    test::StepFrames(3);  // a steady tree is not rebuilt either
    EXPECT_EQ(batch->builds(), builds);
}

TEST_F(MeshBatchTest, HandsThePartsBackWhenDisabledOrRemoved) {
    test::StepFrames(1);
    ASSERT_EQ(Draws(), 5u);
    batch->SetEnabled(false);
    EXPECT_EQ(Draws(), 8u);
    batch->SetEnabled(true);
    test::StepFrames(1);
    EXPECT_EQ(Draws(), 5u);
    root->SetActive(false);
    EXPECT_EQ(Draws(), 0u);
    root->SetActive(true);
    test::StepFrames(1);
    EXPECT_EQ(Draws(), 5u);
    // Removing the component must also clear the parts' batched state, or they would stay undrawn
    // with no batch left to draw them.
    Destroy(batch);
    test::StepFrames(1);
    EXPECT_EQ(Draws(), 8u);
    EXPECT_FALSE(body->batched());
}

TEST_F(MeshBatchTest, ACopyOfABuiltTreeDrawsItsPartsOnce) {
    test::StepFrames(1);
    GameObject* copy = Instantiate(root, Vector3{-2, -0.5f, 4}, Quaternion::identity());
    test::StepFrames(1);
    // Two trees at 5 draws each. Copied parts drawn both merged and by themselves would push the
    // count higher.
    EXPECT_EQ(Draws(), 10u);
    auto* copyBatch = copy->GetComponent<MeshBatch>();
    ASSERT_NE(copyBatch, nullptr);
    EXPECT_EQ(copyBatch->drawCount(), 3u);
    RenderFrame merged = Renderer::CollectFrame();
    batch->SetEnabled(false);
    copyBatch->SetEnabled(false);
    EXPECT_TRUE(test::SameContent(test::FrameContent(merged), test::FrameContent(Renderer::CollectFrame())));
}

}  // namespace
}  // namespace apex
