// Headless rendering: the scene walk, cameras, materials from scene files and the null device.
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/app/console.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/json_private.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/draw2d.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_effects.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/texture.h"

namespace apex {
namespace {

// Tests rendering without a GPU, mostly by reading the RenderFrame that Renderer::CollectFrame
// returns: its cameras in drawing order, their draw items, post effects and shadow view. The
// fixture installs a null device and loads the shared scene of one camera, one sun and one box, so
// a test changes one thing and collects again, often without stepping a frame. The plain tests
// cover projection, material files, textures, screenshots and the automatic quality, and set up
// what they need themselves. Device, active scene, quality and asset root are shared by the whole
// process, so a test that changes them has to leave them in order for the next.
class HeadlessRender : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1280, 720);
        Renderer::Install(std::make_unique<NullRenderDevice>());
        test::LoadRenderScene();
    }
    void TearDown() override {
        GameLoop::Reset();
        SceneManager::UnloadAll();
        Renderer::Uninstall();
    }
    // The unchecked cast holds only while the device installed in SetUp is in place; a test that
    // installs another kind must not call this.
    NullRenderDevice& device() { return *static_cast<NullRenderDevice*>(Renderer::device()); }
    // Looks the box up afresh at each call and uses the result unchecked, so it needs a loaded
    // scene with an object at that path.
    MeshRenderer* box() { return SceneManager::FindPath("Box")->GetComponent<MeshRenderer>(); }
};

TEST_F(HeadlessRender, SameSceneGoesThroughTheNullDeviceWithoutTouchingAGpu) {
    test::StepFrames(3);
    // One draw per stepped frame, each with the scene's single camera and its single visible item,
    // the box.
    EXPECT_EQ(device().framesDrawn, 3);
    EXPECT_EQ(device().lastCameras, 1u);
    EXPECT_EQ(device().lastItems, 1u);
    // Nothing was uploaded: GPU handles stay unset when no GL device runs.
    EXPECT_EQ(box()->mesh->gpuHandle, 0u);
    EXPECT_EQ(Texture::White()->gpuHandle, 0u);
    std::vector<uint8_t> px;
    int w, h;
    // The null device has no image to give, so the call must report failure; the size variables
    // are then never read.
    EXPECT_FALSE(device().ReadPixels(px, w, h));
}

TEST_F(HeadlessRender, SceneFileFieldsReachTheComponents) {
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->backgroundColor, (Color{0, 0, 1, 1}));
    MeshRenderer* r = box();
    ASSERT_TRUE(r->mesh);
    EXPECT_EQ(r->mesh->bounds().size(), (Vector3{2, 2, 2}));
    EXPECT_EQ(r->material()->shader(), "Standard");
    EXPECT_EQ(r->material()->GetColor("_DiffuseColor"), (Color{1, 0, 0, 1}));
    // The console command prints the material into the stream, so finding the property name there
    // shows that a component's material can be inspected by path.
    std::ostringstream out;
    Console::Execute(
        "get Box:MeshRenderer.material", [] {}, out);
    EXPECT_NE(out.str().find("_DiffuseColor"), std::string::npos) << out.str();
}

TEST_F(HeadlessRender, ObjectsOutsideTheViewAreCulledAndHiddenCamerasSkipped) {
    GameObject* behind = GameObject::Create("Behind");
    // The camera stands at z = -5 and looks along +z, so this object is behind it. The next one is
    // 10 m ahead but 500 m to the side, where half the view's width is only about 10 m (10 x tan
    // 30 x 16/9).
    behind->transform()->SetPosition({0, 0, -50});
    behind->AddComponent<MeshRenderer>()->mesh = MeshBuilder::Box({1, 1, 1});
    GameObject* far = GameObject::Create("FarSide");
    far->transform()->SetPosition({500, 0, 5});
    far->AddComponent<MeshRenderer>()->mesh = MeshBuilder::Box({1, 1, 1});
    RenderFrame f = Renderer::CollectFrame();
    ASSERT_EQ(f.cameras.size(), 1u);
    EXPECT_EQ(f.cameras[0].items.size(), 1u);
    // Both objects must be counted as culled, not just be absent, which shows that they were
    // considered and rejected.
    EXPECT_EQ(f.culled, 2u);

    box()->gameObject()->SetActive(false);
    EXPECT_EQ(Renderer::CollectFrame().cameras[0].items.size(), 0u);
}

TEST_F(HeadlessRender, OffScreenCamerasDrawFirstIntoTheirOwnTexture) {
    GameObject* g = GameObject::Create("Mirror");
    auto* mirror = g->AddComponent<Camera>();
    // Gives the camera a texture of its own in place of the screen. It is created in the size
    // asked for, here 64 x 32.
    mirror->renderToScreen = false;
    mirror->targetWidth = 64;
    mirror->targetHeight = 32;
    mirror->depth = 5;  // still drawn before the screen
    g->AddComponent<RadialBlur>();
    RenderFrame f = Renderer::CollectFrame();
    ASSERT_EQ(f.cameras.size(), 2u);
    // Index 0 despite the higher depth: off-screen cameras come first so that their texture is
    // ready when a screen camera's scene uses it.
    ASSERT_EQ(f.cameras[0].target, mirror->targetTexture().get());
    EXPECT_TRUE(f.cameras[0].post.empty());  // screen effects stay on screen cameras
    EXPECT_EQ(f.cameras[1].target, nullptr);
    EXPECT_EQ(mirror->targetTexture()->width(), 64);
    EXPECT_TRUE(mirror->targetTexture()->options().renderTarget);
    EXPECT_FLOAT_EQ(mirror->aspect(), 2.f);  // projection follows the target, not the screen
    // A changed size takes effect at the next call of targetTexture(), without a frame in between.
    // Code that keeps the pointer across such a change may hold a texture of the old size.
    mirror->targetWidth = 32;
    EXPECT_EQ(mirror->targetTexture()->width(), 32);
}

TEST_F(HeadlessRender, CamerasDrawInDepthOrderAndCarryTheirEffects) {
    GameObject* g = GameObject::Create("Under Camera");
    auto* c2 = g->AddComponent<Camera>();
    // A lower depth draws earlier, so this camera comes before the main one although it was
    // created later.
    c2->depth = -1;
    c2->backgroundColor = Color::green();
    Camera* main = Camera::main();
    main->gameObject()->AddComponent<RadialBlur>();
    main->clearFlags = CameraClearFlags::Depth;  // draws over the one below
    RenderFrame f = Renderer::CollectFrame();
    ASSERT_EQ(f.cameras.size(), 2u);
    EXPECT_EQ(f.cameras[0].clearColor, Color::green());
    EXPECT_TRUE(f.cameras[0].post.empty());
    ASSERT_EQ(f.cameras[1].post.size(), 1u);
    EXPECT_EQ(f.cameras[1].post[0].kind, PostEffectKind::RadialBlur);
    // The pass carries the component's default value, so the effect's settings travel with the
    // frame and the device need not look at the component.
    EXPECT_FLOAT_EQ(f.cameras[1].post[0].sampleDist, 0.6f);

    // Clearing the whole screen to its colour, the later camera hides the one below: only it is
    // drawn. An off-screen camera before it still draws into its texture.
    main->clearFlags = CameraClearFlags::SolidColor;
    auto* mirror = GameObject::Create("Mirror")->AddComponent<Camera>();
    mirror->renderToScreen = false;
    mirror->depth = -2;
    f = Renderer::CollectFrame();
    // Three cameras exist but two views remain: the mirror and the main camera. The green one is
    // dropped because the main camera would paint over all of it.
    ASSERT_EQ(f.cameras.size(), 2u);
    EXPECT_NE(f.cameras[0].target, nullptr);
    EXPECT_EQ(f.cameras[1].target, nullptr);
    EXPECT_EQ(f.cameras[1].post.size(), 1u) << "the main camera, not the hidden one";
}

TEST_F(HeadlessRender, InstantiatedRenderersGetTheirOwnMaterial) {
    GameObject* copy = Instantiate(box()->gameObject());
    // Recolouring through the copy must not reach the original, so the two renderers cannot end up
    // sharing one material. The mesh, by contrast, has to be the very same object.
    copy->GetComponent<MeshRenderer>()->material()->SetColor("_DiffuseColor", Color::green());
    EXPECT_EQ(box()->material()->GetColor("_DiffuseColor"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->mesh, box()->mesh);  // geometry is shared
}

TEST(CameraProjection, ScreenPointsAndRaysAgree) {
    // Without the fixture, the test sets the screen size and an empty scene itself; the expected
    // centre of 640, 360 is half of 1280 x 720.
    Screen::SetSize(1280, 720);
    GameLoop::Reset();
    SceneManager::UnloadAll();
    SceneManager::Activate(std::make_unique<Scene>("Cam"));
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<Camera>();
    g->transform()->SetPosition({10, 2, -3});
    g->transform()->SetEulerAngles({10, 30, 0});
    test::StepFrames(1);

    // A point straight ahead lands in the middle of the screen whatever the camera's pose, and its
    // z is the distance along the view in metres, here 20. Points behind the camera get a negative
    // z, which is how callers can tell them apart.
    Vector3 ahead = g->transform()->position() + g->transform()->forward() * 20;
    Vector3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 640, 0.01f);
    EXPECT_NEAR(s.y, 360, 0.01f);
    EXPECT_NEAR(s.z, 20, 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + g->transform()->right() * 2).x, 640);  // right is right
    EXPECT_GT(cam->WorldToScreenPoint(ahead + g->transform()->up() * 2).y, 360);     // up is up
    EXPECT_LT(cam->WorldToScreenPoint(g->transform()->position() - g->transform()->forward()).z, 0);

    for (Vector3 p : {Vector3{12, 3, 10}, Vector3{5, -1, 20}, Vector3{18, 6, 4}}) {
        Vector3 sp = cam->WorldToScreenPoint(p);
        Ray r = cam->ScreenPointToRay(sp);
        Vector3 toP = p - r.origin;
        // Subtracting the part of `toP` that lies along the ray leaves the part square to it,
        // whose length is the distance by which the ray misses the point. This holds only for a
        // direction of length 1, which is checked as well.
        Vector3 off = toP - r.direction * Vector3::Dot(toP, r.direction);
        EXPECT_LT(off.magnitude(), 1e-3f) << "ray misses " << ToString(p);
        EXPECT_NEAR(r.direction.magnitude(), 1.f, 1e-5f);
    }
    // The vertical field of view spans the screen height.
    cam->fieldOfView = 90;
    // With 90 degrees, half the angle is 45, so a point as far up as it is ahead (10 and 10) lies
    // exactly on the top edge, y = 720.
    Vector3 top = g->transform()->position() + g->transform()->rotation() * Vector3{0, 10, 10};
    EXPECT_NEAR(cam->WorldToScreenPoint(top).y, 720, 0.05f);
    SceneManager::UnloadAll();
}

TEST(SceneMaterials, BadMaterialsAndMeshesNameFileObjectAndField) {
    // Each component has a single fault, and `mentions` is the bad name or value that the message
    // must quote.
    struct Case {
        const char* component;
        const char* mentions;
    } cases[] = {
        {R"({"type":"MeshRenderer","material":{"shader":"Glass"}})", "Glass"},
        {R"({"type":"MeshRenderer","material":{"colors":{"_DiffuseColor":[1,0]}}})", "_DiffuseColor"},
        {R"({"type":"MeshRenderer","material":{"textures":{"_MainTex":"nowhere.png"}}})", "_MainTex"},
        {R"({"type":"MeshRenderer","material":{"textures":{"_MainTex":"../etc/passwd"}}})", "_MainTex"},
        {R"({"type":"MeshRenderer","material":{"colour":{}}})", "colour"},
        {R"({"type":"MeshRenderer","material":"materials/none"})", "materials/none"},
        {R"({"type":"MeshRenderer","mesh":{"kind":"cone"}})", "cone"},
        {R"({"type":"RadialBlur","shader":"Blurry"})", "Blurry"},
    };
    for (const Case& c : cases) {
        // Wraps the component in a child object, so the message has to give the whole path,
        // Car/Body, and not just the object's own name.
        std::string text =
            std::string(R"({"name":"T","objects":[{"name":"Car","children":[{"name":"Body","components":[)") +
            c.component + "]}]}]}";
        try {
            SceneLoader::BuildFromText("bad.json", text, "T");
            // Reached only when the loader did not throw; without it, accepted bad data would pass
            // the test unnoticed.
            ADD_FAILURE() << "accepted " << c.component;
        } catch (const DataError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("bad.json"), std::string::npos) << m;
            EXPECT_NE(m.find("Car/Body"), std::string::npos) << m;
            // The field is named with its component in front. All the cases but the last concern
            // the MeshRenderer, the last the RadialBlur's shader.
            EXPECT_TRUE(m.find("MeshRenderer.") != std::string::npos ||
                        m.find("RadialBlur.shader") != std::string::npos)
                << m;
            EXPECT_NE(m.find(c.mentions), std::string::npos) << m;
        }
    }
}

TEST(SceneMaterials, TexturesCubeMapsAndOffsetsFromJson) {
    auto m = Material::FromJson(nlohmann::json::parse(R"({
        "shader": "Unlit",
        "textures": { "_MainTex": { "texture": "asphalt", "offset": [0.5, 0], "scale": [4, 40] } },
        "floats": { "_ReflectionStrength": 0.4 },
        "cubemap": { "_ReflectionMap": "sky" } })"));
    EXPECT_EQ(m->shader(), "Unlit");
    // The slot holds the texture together with its offset and scale, so tiling belongs to the
    // material and one texture can be tiled differently elsewhere.
    const TextureSlot* t = m->textureSlot("_MainTex");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->offset, (Vector2{0.5f, 0}));
    EXPECT_EQ(t->scale, (Vector2{4, 40}));
    ASSERT_TRUE(t->texture);
    EXPECT_EQ(t->texture, Textures::Get("asphalt"));  // procedural textures are made once
    EXPECT_FLOAT_EQ(m->GetFloat("_ReflectionStrength"), 0.4f);
    ASSERT_TRUE(m->GetCubeMap("_ReflectionMap"));
    EXPECT_TRUE(m->HasProperty("_ReflectionMap"));
    // Only properties given in the JSON exist; one that was not set is reported as absent, not as
    // a default.
    EXPECT_FALSE(m->HasProperty("_DiffuseColor"));
}

// A PNG header claiming `w` x `h` with a token of pixel data: tiny file, huge ask.
std::string PngHeader(uint32_t w, uint32_t h) {
    // PNG numbers are four bytes, highest first: 30000 is 0x7530 and becomes 00 00 75 30.
    auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // Width and height take 8 bytes, then come 8 bits per channel, colour type 6 (RGBA) and three
    // zeros for compression, filter and interlace. That makes the 13 bytes announced as the
    // chunk's length below.
    std::string ihdr = be(w) + be(h) + std::string{8, 6, 0, 0, 0};
    // Each chunk is length, name, data and checksum. The data chunk holds just the two bytes of a
    // zlib header and the checksums are zero, so the file cannot be decoded; it only has to get as
    // far as the size check. The signature is built with an explicit length of 8.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + "IHDR" + ihdr + be(0) + be(2) + "IDAT" + "\x78\x9c" + be(0) +
           be(0) + "IEND" + be(0);
}

TEST(ImageFiles, OnlyPngsOfASaneSizeAreDecoded) {
    // Takes whichever sprite the directory lists first, so any shipped file may be the one decoded
    // here. The folder must not be empty, since the iterator is dereferenced at once.
    std::ifstream in(std::string(APEX_SOURCE_DIR) + "/assets/sprites/" +
                         std::filesystem::directory_iterator(std::string(APEX_SOURCE_DIR) + "/assets/sprites")
                             ->path()
                             .filename()
                             .string(),
                     std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), {});
    // The accepted file comes first: it shows that the refusals below are due to the bytes and not
    // to a decoder that turns everything down.
    std::string error;
    ASSERT_TRUE(Textures::Decode(shipped, {true, false, false}, error)) << error;
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"2 GB ask", PngHeader(30000, 30000), "30000x30000 pixels is beyond 8192x8192"},
        {"wide strip", PngHeader(1u << 20, 1), "1048576x1 pixels is beyond"},
        {"bitmap", "BM" + std::string(60, '\0'), "not a PNG file"},
        {"jpeg", std::string("\xff\xd8\xff\xe0", 4) + std::string(60, '\0'), "not a PNG file"},
        {"empty", "", "not a PNG file"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a message left by the one before cannot satisfy the check.
        error.clear();
        EXPECT_EQ(Textures::Decode(c.bytes, {true, false, false}, error), nullptr) << c.name;
        // rfind with position 0 looks only at the start, so this tests that the message begins
        // with the expected text; the oversized cases may go on after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
}

// Pixels handed back once the GPU has them come again from the file; a file gone or changed
// leaves a transparent texture and a log line naming it, never a crash.
TEST(ImageFiles, ReleasedPixelsAreReadAgainFromTheirFile) {
    const std::string sprites = std::string(APEX_SOURCE_DIR) + "/assets/sprites/";
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    // Working on a copy also lets the test replace and delete it without touching the shipped
    // sprite.
    const auto path = std::filesystem::temp_directory_path() / ("apex-tex-" + std::to_string(::getpid()) + ".png");
    std::filesystem::copy_file(sprites + "rank1.png", path, std::filesystem::copy_options::overwrite_existing);
    auto t = Textures::LoadFile(path.string(), {true, false, false});
    const std::vector<uint8_t> original = t->pixels();
    // 256 x 256 texels of 4 bytes, 262144 in all. The later cases compare against this length,
    // since a failed reload must keep it.
    ASSERT_EQ(original.size(), 256u * 256 * 4);
    t->ReleasePixels();
    EXPECT_FALSE(t->holdsPixels());
    // Asking for the pixels is what triggers the reload, so holdsPixels() is checked before and
    // after this line and gives different answers.
    EXPECT_EQ(t->pixels(), original);
    EXPECT_TRUE(t->holdsPixels());

    Log::ClearRecent();
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* logged;
    } cases[] = {
        {"another size",
         [&] {
             std::filesystem::copy_file(sprites + "toast.png", path, std::filesystem::copy_options::overwrite_existing);
         },
         "no longer has the texture's size"},
        {"gone", [&] { std::filesystem::remove(path); }, "cannot open the file"},
    };
    for (const Case& c : cases) {
        // The pixels are dropped before the file is changed; while they are held, pixels() would
        // return them and never look at the file. The second case also shows that a failed reload
        // does not stop the texture from trying its file again.
        t->ReleasePixels();
        c.change();
        // All zeros in the original length: callers that index by the texture's size stay within
        // bounds even when the file is of no use.
        EXPECT_EQ(t->pixels(), std::vector<uint8_t>(original.size(), 0)) << c.name;
        ASSERT_FALSE(Log::Recent().empty()) << c.name;
        EXPECT_NE(Log::Recent().back().find(path.string()), std::string::npos) << Log::Recent().back();
        EXPECT_NE(Log::Recent().back().find(c.logged), std::string::npos) << Log::Recent().back();
    }

    // Once drawn into, the pixels are the texture's own: nothing to read them again from.
    const uint8_t red[4] = {255, 0, 0, 255};
    // One red texel makes the memory differ from the file. Releasing it now would lose the change
    // for good, so ReleasePixels has to keep the data.
    t->UpdateRegion(0, 0, 1, 1, red);
    t->ReleasePixels();
    EXPECT_TRUE(t->holdsPixels());
    EXPECT_EQ(t->pixels()[0], 255);
    // A generated texture has no file behind it, so it too has to hold on to its pixels.
    auto made = Textures::Asphalt(16);
    made->ReleasePixels();
    EXPECT_TRUE(made->holdsPixels());
}

TEST(ProceduralTextures, AreDeterministicAndLookTheirPart) {
    auto a = Textures::Asphalt(64), b = Textures::Asphalt(64);
    EXPECT_EQ(a->pixels(), b->pixels());
    // Mean of one channel, scaled to 0..1: it starts at the channel's offset, goes on four bytes
    // at a time and divides by the number of texels, which is a quarter of the bytes.
    auto avg = [](const Texture& t, int ch) {
        double s = 0;
        for (size_t i = ch; i < t.pixels().size(); i += 4) s += t.pixels()[i];
        return s / (t.pixels().size() / 4) / 255.0;
    };
    EXPECT_LT(avg(*a, 0), 0.5);                                             // dark grey
    EXPECT_GT(avg(*Textures::Grass(64), 1), avg(*Textures::Grass(64), 0));  // green dominates
    auto kerb = Textures::Kerb(64);
    const uint8_t* bottom = &kerb->pixels()[0];
    // The byte where row 63 begins when a row is 8 texels wide: 63 x 8 x 4 = 2016. A kerb texture
    // of another width would need another factor here.
    const uint8_t* top = &kerb->pixels()[(63 * 8) * 4];
    // Comparing red with green tells the bands apart: white is also high in red, so red alone
    // would not do. The sum is an int and cannot wrap at 255.
    EXPECT_GT(bottom[0], bottom[1] + 100);  // red band
    EXPECT_GT(top[1], 200);                 // white band
}

TEST(MipLevels, EachTexelIsTheRoundedMeanOfTheBlockAboveIt) {
    // Halves round up: 0, 1, 2, 3 average 1.5 and give 2, and 30 with 41 gives 35.5, so 36. With 5
    // texels the result has 2, the first from two texels and the second from the remaining three,
    // so no texel is dropped. A side of length 1 stays at 1 and is averaged along the other side
    // only.
    struct Case {
        int w, h, channels;
        std::vector<uint8_t> in, out;  // the level below is half the size, at least 1
    } cases[] = {
        {2, 2, 1, {0, 1, 2, 3}, {2}},
        {4, 1, 1, {10, 20, 30, 41}, {15, 36}},
        {1, 4, 1, {1, 2, 3, 4}, {2, 4}},
        {3, 1, 1, {0, 3, 9}, {4}},  // an odd side's last texel joins the block at the edge
        {5, 1, 1, {0, 0, 9, 9, 9}, {0, 9}},
        {1, 1, 1, {7}, {7}},
        {2, 1, 2, {10, 200, 20, 100}, {15, 150}},  // channels stay apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.channels);
        EXPECT_EQ(HalveImage(c.in.data(), c.w, c.h, c.channels), c.out);
    }
}

TEST(PostEffects, PassTheFrameUnchangedWhenOffOrNeutral) {
    GameLoop::Reset();
    SceneManager::UnloadAll();
    SceneManager::Activate(std::make_unique<Scene>("PE"));
    GameObject* g = GameObject::Create("Cam");
    auto* rb = g->AddComponent<RadialBlur>();
    auto* rb2 = g->AddComponent<RadialBlurEffect2>();
    auto* fb = g->AddComponent<FocusedBlursPE>();
    // Pass() yields nothing when the effect is not to run, so it is asserted before it is
    // dereferenced. The values that follow are the components' defaults.
    ASSERT_TRUE(rb->Pass());
    EXPECT_FLOAT_EQ(rb->Pass()->sampleStrength, 2);
    ASSERT_TRUE(rb2->Pass());
    EXPECT_EQ(rb2->Pass()->downSampleFactor, 2);
    EXPECT_EQ(rb2->Pass()->blurCenter, (Vector2{0.5f, 0.5f}));
    ASSERT_TRUE(fb->Pass());
    EXPECT_EQ(fb->Pass()->neighbourPixels, 10);

    // Distance and strength are zeroed one at a time, and the first is restored before the second
    // is tried, so each is shown to switch the effect off by itself.
    rb->SampleDist = 0;
    EXPECT_FALSE(rb->Pass());
    rb->SampleDist = 0.6f;
    rb->SampleStrength = 0;
    EXPECT_FALSE(rb->Pass());
    rb->SampleStrength = 2;
    rb->SetEnabled(false);
    EXPECT_FALSE(rb->Pass());
    rb2->shader = "";
    EXPECT_FALSE(rb2->Pass());
    rb2->shader = "RadialBlur2";
    rb2->downSampleFactor = 0;  // never a division by zero downstream
    // The component keeps the 0 it was given, and the pass built from it carries 1, so the limit
    // is applied on the way into the frame.
    EXPECT_EQ(rb2->Pass()->downSampleFactor, 1);
    // Deactivating the object silences the effect although the component itself is still enabled.
    g->SetActive(false);
    EXPECT_FALSE(fb->Pass());
    SceneManager::UnloadAll();
}

TEST(Screenshots, PathsAreCheckedBeforeAnythingIsWritten) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        std::string path;
        bool ok;
        const char* mentions;
    } cases[] = {
        {dir + "/shot.png", true, ""},
        {"shot.png", true, ""},
        {dir + "/shot.jpg", false, ".png"},
        {dir + "/shot.PNG.txt", false, ".png"},
        {"", false, "usage"},
        {"/no/such/folder/shot.png", false, "no folder"},
        {dir, false, ".png"},
        {std::string("bad\nname.png"), false, "control"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Renderer::ValidateScreenshotPath(c.path, error), c.ok) << c.path << ": " << error;
        // For accepted paths `mentions` is unused; refused ones must explain themselves with the
        // expected word.
        if (!c.ok) {
            EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        }
    }
    // A folder whose name ends in .png gets past the extension check, so it needs a refusal of its
    // own. Creating it again on a later run is no error.
    std::filesystem::create_directories(dir + "/folder.png");
    std::string error;
    EXPECT_FALSE(Renderer::ValidateScreenshotPath(dir + "/folder.png", error));
    EXPECT_NE(error.find("folder"), std::string::npos);
}

TEST(Screenshots, WithoutADrawnFrameTheCommandFailsClearly) {
    Renderer::Install(std::make_unique<NullRenderDevice>());
    std::string error;
    // The path itself is fine, so the refusal can only come from there being no image. It must
    // come before the file is created, which the last expectation checks.
    EXPECT_FALSE(Renderer::SaveScreenshot(::testing::TempDir() + "/none.png", error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(::testing::TempDir() + "/none.png"));
    Renderer::Uninstall();
}

}  // namespace
}  // namespace apex

#include <stb_image_write.h>

namespace apex {
namespace {

TEST(PngTextures, LoadBottomRowFirstAndFailClearly) {
    const std::string path = ::testing::TempDir() + "/apex_tex.png";
    // 1x2 image: top pixel red, bottom pixel green (file order is top row first).
    const uint8_t px[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    // The arguments are width 1, height 2, 4 channels and 4 bytes per row.
    ASSERT_TRUE(stbi_write_png(path.c_str(), 1, 2, 4, px, 4));
    auto t = Textures::LoadFile(path);
    ASSERT_EQ(t->width(), 1);
    ASSERT_EQ(t->height(), 2);
    // Byte 1 is the green channel of the first texel, byte 4 the red channel of the second. Kept
    // in file order, both would be 0, so the two lines together prove the flip.
    EXPECT_EQ(t->pixels()[1], 255);  // row 0 is the bottom: green
    EXPECT_EQ(t->pixels()[4], 255);  // row 1 is the top: red

    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before LoadFile opens it.
    std::ofstream(::testing::TempDir() + "/apex_bad.png") << "not a png";
    try {
        Textures::LoadFile(::testing::TempDir() + "/apex_bad.png");
        ADD_FAILURE() << "accepted a broken file";
    } catch (const FieldError& e) {
        EXPECT_NE(std::string(e.what()).find("apex_bad.png"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace apex

namespace apex {
namespace {

TEST_F(HeadlessRender, ShadowCastersFollowTheRendererAndLightSwitches) {
    RenderFrame f = Renderer::CollectFrame();
    ASSERT_TRUE(f.cameras[0].hasShadow);
    EXPECT_EQ(f.cameras[0].shadow.casters.size(), 1u);
    // The box centre lands inside the part of the map that holds the sun's box.
    const ShadowView& sv = f.cameras[0].shadow;
    // The matrix gives clip coordinates from -1 to 1; halving and adding 0.5 turns them into map
    // coordinates. The sun's box then covers one unit from `window` in x and y, and 0 to 1 in
    // depth.
    Vector3 p = sv.lightViewProjection.MultiplyPoint(Vector3::zero()) * 0.5f + Vector3{0.5f, 0.5f, 0.5f};
    EXPECT_GT(p.x, sv.window.x);
    EXPECT_LT(p.x, sv.window.x + 1);
    EXPECT_GT(p.y, sv.window.y);
    EXPECT_LT(p.y, sv.window.y + 1);
    EXPECT_GT(p.z, 0.f);
    EXPECT_LT(p.z, 1.f);

    // The two switches act at different levels: the renderer's removes one caster from the list,
    // the light's removes the shadow view altogether.
    box()->castShadows = false;
    EXPECT_TRUE(Renderer::CollectFrame().cameras[0].shadow.casters.empty());
    SceneManager::FindPath("Sun")->GetComponent<Light>()->shadows = false;
    EXPECT_FALSE(Renderer::CollectFrame().cameras[0].hasShadow);
}

// The sun's box steps on a grid across the sun and holds still along it, so the device can keep
// its map: a small move changes nothing, a long one across the sun only where the box lies.
TEST_F(HeadlessRender, TheSunsBoxStepsOnAGridAcrossTheSunAndHoldsAlongIt) {
    Transform* cam = Camera::main()->transform();
    // With the sun slanted, a level move can be purely across it or partly along it, which the
    // later steps need.
    SceneManager::FindPath("Sun")->transform()->SetRotation(
        Quaternion::LookRotation(Vector3{0.3f, -0.8f, 0.5f}.normalized(), Vector3::up()));
    auto view = [] { return Renderer::CollectFrame().cameras[0].shadow; };
    // Compares the values exactly, with no tolerance: even a tiny drift would mean that a kept map
    // no longer matches the matrix.
    auto sameMatrix = [](const ShadowView& a, const ShadowView& b) {
        return std::equal(std::begin(a.lightViewProjection.m), std::end(a.lightViewProjection.m),
                          std::begin(b.lightViewProjection.m));
    };
    const ShadowView start = view();
    // A whole number after multiplying by 16 means that the window moves in steps of a sixteenth
    // of the box.
    for (float w : {start.window.x, start.window.y}) EXPECT_FLOAT_EQ(w * 16, std::round(w * 16)) << "on the grid";

    // About 22 cm, too little to reach the next grid step from here, so matrix and window both
    // stay.
    cam->SetPosition(cam->position() + Vector3{0.2f, 0, 0.1f});
    const ShadowView nudged = view();
    EXPECT_TRUE(sameMatrix(start, nudged));
    EXPECT_EQ(nudged.window.x, start.window.x);
    EXPECT_EQ(nudged.window.y, start.window.y);

    // Across the sun (square to its direction, level): only the window moves.
    const Vector3 across = Vector3::Cross(Vector3{0.3f, -0.8f, 0.5f}, Vector3::up()).normalized();
    // The direction is square to the sun's, so the 60 m have no part along it. The matrix must
    // stay the same and the window alone carry the move, which is what lets most of the map be
    // kept.
    cam->SetPosition(cam->position() + across * 60);
    const ShadowView slid = view();
    EXPECT_TRUE(sameMatrix(start, slid));
    EXPECT_NE(slid.window.x, start.window.x);

    // Far along it, the box follows in depth.
    cam->SetPosition(cam->position() + Vector3{0.3f, 0, 0.5f}.normalized() * 400);
    EXPECT_FALSE(sameMatrix(start, view()));
}

TEST_F(HeadlessRender, AFarStandInIsDrawnAndCastOnlyBeyondItsDistanceFromTheBox) {
    auto light = MeshBuilder::Box({1, 1, 1});
    box()->farMesh = light;
    box()->farDistance = 20;  // the camera starts 5 m in front of the box
    // Collects a frame and returns the mesh chosen for the box. The raw pointer outlives the frame
    // because the renderer and `light` keep both meshes alive.
    auto drawn = [&] {
        RenderFrame f = Renderer::CollectFrame();
        EXPECT_EQ(f.cameras[0].items.size(), 1u);
        EXPECT_EQ(f.cameras[0].shadow.casters.size(), 1u);
        EXPECT_EQ(f.cameras[0].items[0].mesh, f.cameras[0].shadow.casters[0].mesh) << "both passes agree";
        return f.cameras[0].items[0].mesh;
    };
    EXPECT_EQ(drawn(), box()->mesh.get());
    // Measured to the nearest side of the box: its centre 21 m away, its face nearer than 20.
    Transform* cam = Camera::main()->transform();
    cam->SetPosition({0, 0, -21});
    EXPECT_EQ(drawn(), box()->mesh.get());
    cam->SetPosition({0, 0, -40});
    EXPECT_EQ(drawn(), light.get());
    box()->farDistance = 0;
    EXPECT_EQ(drawn(), box()->mesh.get()) << "a distance of 0 turns it off";
}

TEST_F(HeadlessRender, CastersOutsideTheSunsShadowVolumeAreLeftOut) {
    auto far = GameObject::Create("FarTower");
    // More than a kilometre away, far outside the volume around the view that the sun's map
    // covers, however tall the tower is.
    far->transform()->SetPosition({900, 0, 900});
    auto* r = far->AddComponent<MeshRenderer>();
    r->mesh = MeshBuilder::Box({2, 40, 2});
    RenderFrame f = Renderer::CollectFrame();
    ASSERT_EQ(f.cameras[0].shadow.casters.size(), 1u) << "only the box by the camera";
    EXPECT_EQ(f.cameras[0].shadow.casters[0].mesh, box()->mesh.get());
    far->transform()->SetPosition(box()->transform()->position() + Vector3{3, 0, 0});
    // The same object casts as soon as it stands near, so it was its place that ruled it out
    // before and not its mesh or settings.
    EXPECT_EQ(Renderer::CollectFrame().cameras[0].shadow.casters.size(), 2u) << "moved beside it, it casts";
}

// A caster in the sun's box whose shadow cannot reach the view is left out; one out of sight
// whose long shadow falls into the view still casts.
TEST_F(HeadlessRender, CastersWhoseShadowCannotReachTheViewAreLeftOut) {
    Transform* sun = SceneManager::FindPath("Sun")->transform();
    Transform* cam = Camera::main()->transform();
    auto* r = GameObject::Create("Tower")->AddComponent<MeshRenderer>();
    r->mesh = MeshBuilder::Box({2, 20, 2});
    // Answers for the tower alone by looking for its mesh; the scene's box may be among the
    // casters at any time and would spoil a plain count.
    auto casts = [&] {
        const RenderFrame frame = Renderer::CollectFrame();  // alive through the loop
        for (const auto& c : frame.cameras[0].shadow.casters)
            if (c.mesh == r->mesh.get()) return true;
        return false;
    };
    // 15 m behind the camera and raised by half its height of 20 m, so the tower's foot is level
    // with the camera.
    r->transform()->SetPosition(cam->position() - cam->forward() * 15 + Vector3{0, 10, 0});
    // Looking straight down, the usual up vector would lie along the view and leave the turn
    // undefined, so forward serves as up.
    sun->SetRotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
    EXPECT_FALSE(casts()) << "behind the camera at noon";
    // The light falls 0.4 m for each metre ahead. From the top, 20 m up, the shadow runs 50 m
    // forward, which carries it past the camera 15 m away and into the view.
    sun->SetRotation(Quaternion::LookRotation((cam->forward() + Vector3::down() * 0.4f).normalized(), Vector3::up()));
    EXPECT_TRUE(casts()) << "a low sun behind it throws its shadow ahead";
    // At 15 m ahead the view is only about 15 m wide to each side, so 60 m to the right is well
    // outside it.
    r->transform()->SetPosition(cam->position() + cam->forward() * 15 + cam->right() * 60 + Vector3{0, 10, 0});
    sun->SetRotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
    EXPECT_FALSE(casts()) << "beside the view at noon";
    // Now the light drops 0.3 m for each metre to the left, so the shadow of the 20 m tower is
    // about 67 m long and covers the 60 m back to the middle of the view.
    sun->SetRotation(Quaternion::LookRotation((Vector3::down() * 0.3f - cam->right()).normalized(), Vector3::up()));
    EXPECT_TRUE(casts()) << "a sun from that side lays its shadow across the road";
}

// A camera may shorten the shadowed reach below the quality's (a close-up scene spends the map's
// texels on what it shows), never lengthen it.
TEST_F(HeadlessRender, ACamerasShadowDistanceNarrowsTheSunsBoxAndTheBiasKeepsItsMetres) {
    Renderer::SetQuality(RenderQuality::High);  // a reach of 120 m
    Transform* sun = SceneManager::FindPath("Sun")->transform();
    sun->SetRotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
    auto* far = GameObject::Create("Far")->AddComponent<MeshRenderer>();
    far->mesh = MeshBuilder::Box({2, 2, 2});
    Transform* cam = Camera::main()->transform();
    far->transform()->SetPosition(cam->position() + cam->forward() * 50);
    struct Case {
        float distance, width;  // the box's width across the sun: 1.5 x the reach
        bool farCasts;
    } cases[] = {{0, 180, true}, {20, 30, false}, {500, 180, true}};
    for (const Case& c : cases) {
        Camera::main()->shadowDistance = c.distance;
        const RenderFrame frame = Renderer::CollectFrame();
        const ShadowView& sv = frame.cameras[0].shadow;
        // Clip space spans 2 across the box: one metre across the sun maps to 2 / width.
        EXPECT_NEAR(sv.lightViewProjection.MultiplyVector(Vector3::right()).magnitude(), 2 / c.width, 1e-5f)
            << c.distance;
        const bool farCasts = std::any_of(sv.casters.begin(), sv.casters.end(),
                                          [&](const DrawItem& d) { return d.mesh == far->mesh.get(); });
        EXPECT_EQ(farCasts, c.farCasts) << c.distance;
        // The lookup's bias stays the same in metres whatever the box: a few centimetres, and two
        // texels' worth per unit of slope. (The map's depth runs 0..1 over the box's depth.)
        const float perMetre = sv.lightViewProjection.MultiplyVector(Vector3::down()).magnitude() * 0.5f;
        EXPECT_NEAR(sv.depthBias.x / perMetre, 0.05f, 1e-3f) << c.distance;
        // Two texels measure 2 x 180 / 2048, about 0.18 m, in the wide box and about 0.03 m in the
        // narrow one, so this part of the bias has to shrink with the box.
        EXPECT_NEAR(sv.depthBias.y / perMetre, 2 * c.width / static_cast<float>(sv.mapSize), 1e-3f) << c.distance;
    }
    // A negative distance is refused while the scene is being built, with an error that names the
    // scene, the object's path and the field.
    try {
        SceneManager::Activate(SceneLoader::BuildFromText(
            "scenes/Bad.json",
            R"({"name":"Bad","objects":[{"name":"Rig","children":[{"name":"Eye","components":[
                {"type":"Camera","shadowDistance":-5}]}]}]})",
            "Bad"));
        ADD_FAILURE() << "accepted a negative shadow distance";
    } catch (const DataError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("scene \"Bad\""), std::string::npos) << m;
        EXPECT_NE(m.find("Rig/Eye"), std::string::npos) << m;
        EXPECT_NE(m.find("Camera.shadowDistance"), std::string::npos) << m;
    }
}

TEST_F(HeadlessRender, TheQualitySetsTheShadowMapAndItsFiltering) {
    struct Case {
        RenderQuality q;
        int size, taps;
    } cases[] = {{RenderQuality::High, 2048, 4}, {RenderQuality::Medium, 2048, 1}, {RenderQuality::Low, 1024, 1}};
    for (const Case& c : cases) {
        // The new quality has to show in the very next frame collected; no step is needed.
        Renderer::SetQuality(c.q);
        const RenderFrame frame = Renderer::CollectFrame();  // the view lives as long as its frame
        const ShadowView& sv = frame.cameras[0].shadow;
        EXPECT_EQ(sv.mapSize, c.size) << Renderer::QualityName(c.q);
        EXPECT_EQ(sv.taps, c.taps) << Renderer::QualityName(c.q);
    }
    // The quality outlives the fixture, so it is set back for the tests that follow.
    Renderer::SetQuality(RenderQuality::High);
    struct Cores {
        int cores;
        RenderQuality q;
    } byCores[] = {
        {1, RenderQuality::Low}, {2, RenderQuality::Low}, {4, RenderQuality::Medium}, {15, RenderQuality::High}};
    // Pins the choice at these core counts only: two cores still get Low, four get Medium and
    // fifteen High.
    for (const Cores& c : byCores) EXPECT_EQ(Renderer::QualityForCores(c.cores), c.q) << c.cores << " cores";
}

// A device that draws nothing but counts as a real one, so the automatic quality times it.
class TimedDevice : public RenderDevice {
public:
    const char* Name() const override { return "timed"; }
    void DrawFrame(const RenderFrame&) override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

TEST(AutoQuality, StepsDownWhileTheFirstSecondsMissTheTargetThenHolds) {
    GameLoop::Reset();
    Renderer::Install(std::make_unique<TimedDevice>());
    const float target = 1.f / static_cast<float>(Device::targetFrameRate());
    // Steps the loop with a fixed frame time until the given number of simulated seconds has
    // passed. It does not wait, so slow frames cost the test no real time.
    auto run = [](float seconds, float dt) {
        for (float t = 0; t < seconds; t += dt) GameLoop::Step(dt);
    };
    Renderer::SetAutoQuality();
    // Depends on the machine the test runs on, so the expected value is computed in the same way
    // and not written down.
    const RenderQuality start = Renderer::QualityForCores(Renderer::UsableCores());
    EXPECT_EQ(Renderer::quality(), start);
    // The half second on top makes sure that the sampling period has ended and the decision has
    // been taken.
    run(Renderer::kAutoSampleSeconds + 0.5f, target);  // on target: settles where it started
    EXPECT_EQ(Renderer::quality(), start);
    run(10.f, target * 2);
    EXPECT_EQ(Renderer::quality(), start) << "settled: slow frames later change nothing";

    Renderer::SetQuality(RenderQuality::High);
    Renderer::SetAutoQuality();
    // Two periods leave room for two steps down, from High to Medium to Low, with a second to
    // spare. A machine that starts lower gets there sooner.
    run(2 * Renderer::kAutoSampleSeconds + 1.f, target * 2);  // twice too slow, round after round
    EXPECT_EQ(Renderer::quality(), RenderQuality::Low);
    EXPECT_TRUE(Renderer::autoQuality());
    // A single frame of one whole second.
    run(1.f, 1.f);  // a stall is not timed, and Low is as far as it goes
    EXPECT_EQ(Renderer::quality(), RenderQuality::Low);
    // Choosing a quality by hand ends the automatic one, so a player's choice is not overruled
    // later.
    Renderer::SetQuality(RenderQuality::Medium);
    EXPECT_FALSE(Renderer::autoQuality());
    Renderer::SetQuality(RenderQuality::High);
    Renderer::Uninstall();
}

}  // namespace
}  // namespace apex

#include "platform/resources/assets.h"

namespace apex {
namespace {

// Material files, PNG textures and cube maps found under a temporary asset root.
TEST(AssetMaterials, FilesTexturesAndCubeMapsLoadFromTheAssetRoot) {
    const std::string old = Assets::Root();
    const auto root = std::filesystem::path(::testing::TempDir()) / "apex_assets";
    // Removes what an earlier run left behind; an old file could otherwise stand in for one this
    // test means to be absent.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "materials");
    std::filesystem::create_directories(root / "sprites");
    std::filesystem::create_directories(root / "cubes");
    // Four equal texels, so the result does not depend on which row comes first. The 8 passed to
    // the writer is the length of a row in bytes, 2 x 4.
    const uint8_t px[16] = {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255};
    ASSERT_TRUE(stbi_write_png((root / "sprites/flag.png").c_str(), 2, 2, 4, px, 8));
    // A cube map is named by its common prefix, here cubes/town, and is made of six files, one for
    // each direction of the three axes.
    for (const char* f : {"px", "nx", "py", "ny", "pz", "nz"})
        ASSERT_TRUE(stbi_write_png((root / (std::string("cubes/town_") + f + ".png")).c_str(), 2, 2, 4, px, 8));
    std::ofstream(root / "materials/paint.json")
        << R"({"colors":{"_DiffuseColor":[0,0,1]},"textures":{"_MainTex":"sprites/flag.png"},"cubemap":{"_ReflectionMap":"cubes/town"}})";
    std::ofstream(root / "materials/broken.json") << R"({"colors":{"_DiffuseColor":"blue"}})";
    Assets::SetRoot(root.string());
    // Textures cached under the previous root must not answer for files of the new one.
    Textures::ClearCache();

    auto scene = SceneLoader::BuildFromText(
        "cars.json",
        R"({"name":"C","objects":[{"name":"Car","components":[{"type":"MeshRenderer","material":"materials/paint"}]}]})",
        "C");
    Material* m = scene->Find("Car")->GetComponent<MeshRenderer>()->material();
    // The file gives three numbers for the colour, and the missing alpha becomes 1.
    EXPECT_EQ(m->GetColor("_DiffuseColor"), (Color{0, 0, 1, 1}));
    ASSERT_TRUE(m->GetTexture("_MainTex"));
    EXPECT_EQ(m->GetTexture("_MainTex")->pixels()[0], 10);
    auto cube = m->GetCubeMap("_ReflectionMap");
    ASSERT_TRUE(cube);
    for (auto& f : cube->faces) ASSERT_TRUE(f);

    // One face is taken away, and the cache is emptied after it; otherwise the complete cube map
    // loaded above could still be handed out and hide the loss.
    std::filesystem::remove(root / "cubes/town_nz.png");
    Textures::ClearCache();
    // `material` is pasted into the scene as raw JSON, which is why the file names carry their own
    // quotes while the second case is an object. `mentions` is the file or path that the error has
    // to name.
    struct Bad {
        const char* material;
        const char* mentions;
    } bad[] = {{"\"materials/broken\"", "broken.json"},
               {R"({"cubemap":{"_ReflectionMap":"cubes/town"}})", "town_nz.png"},
               {"\"materials/../secrets\"", "materials/../secrets"}};
    for (const Bad& b : bad) {
        std::string text =
            std::string(R"({"name":"C","objects":[{"name":"Car","components":[{"type":"MeshRenderer","material":)") +
            b.material + "}]}]}";
        try {
            SceneLoader::BuildFromText("cars.json", text, "C");
            ADD_FAILURE() << "accepted " << b.material;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
    // Restores the root first and then empties the cache, so that later tests load from the usual
    // place and see none of the temporary textures.
    Assets::SetRoot(old);
    Textures::ClearCache();
}

}  // namespace
}  // namespace apex
