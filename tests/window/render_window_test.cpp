// Real window under Xvfb with Mesa: renders the shared scene and checks its pixels.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/app/console.h"
#include "platform/app/dev_overlay.h"
#include "platform/app/options.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/draw2d.h"
#include "platform/render/gl_device.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_effects.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/render/texture.h"

namespace apex {
namespace {

// Draws a small lit scene through the real renderer and compares the pixels read back with colours
// worked out by hand, or with an earlier frame of the same test. A window is opened once per
// suite, while the scene is loaded afresh before each test and unloaded after it. A test changes
// materials, lights, cameras, effects or 2D layers and then calls Frame, which advances the game
// one step and returns the picture as an Image. Because the window is shared, tests that resize
// the screen, add a 2D layer or install the overlay undo that at the end of their own body.
struct Image {
    std::vector<uint8_t> px;  // top row first
    int w = 0, h = 0;
    // Rows are packed at four bytes a pixel, so with w = 320 the pixel (160, 90) starts at byte
    // (90 * 320 + 160) * 4 = 115840. Both coordinates must lie inside the picture.
    const uint8_t* At(int x, int yFromTop) const { return &px[(static_cast<size_t>(yFromTop) * w + x) * 4]; }
};

// One window per suite. Mode: whether frames reach the window from the presenting thread (as on
// any machine with more than two cores) or from the main thread's own swap.
template <PresentThread Mode>
class WindowTest : public ::testing::Test {
public:  // the checks shared by both modes call in from outside
    static WindowSettings Settings() {
        WindowSettings o;
        o.width = 320;
        o.height = 180;
        o.presentThread = Mode;
        return o;
    }
    static void SetUpTestSuite() {
        const WindowSettings o = Settings();
        window = std::make_unique<SdlWindow>();
        std::string error;
        opened = window->Open(o, error);
        if (!opened) openError = error;
    }
    static void TearDownTestSuite() {
        if (window) window->Close();
        window.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(opened) << openError;
        test::LoadRenderScene();
    }
    void TearDown() override {
        GameLoop::Reset();
        SceneManager::UnloadAll();
    }
    static Image Frame() {
        window->PumpEvents();
        test::StepFrames(1);
        Image img;
        EXPECT_TRUE(Renderer::ReadFrame(img.px, img.w, img.h));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return img;
    }
    static Material* BoxMaterial() { return SceneManager::FindPath("Box")->GetComponent<MeshRenderer>()->material(); }
    // The window's back buffer once the frame is on screen: this driver's swap copies, so it
    // stays intact after.
    static Image WindowPixels() {
        window->WaitForScreen();
        Image img;
        img.w = Screen::width(), img.h = Screen::height();
        std::vector<uint8_t> rows(static_cast<size_t>(img.w) * img.h * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, img.w, img.h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        img.px.resize(rows.size());
        const size_t stride = static_cast<size_t>(img.w) * 4;
        for (int y = 0; y < img.h; ++y) std::copy_n(&rows[(img.h - 1 - y) * stride], stride, &img.px[y * stride]);
        for (size_t i = 3; i < img.px.size(); i += 4) img.px[i] = 255;
        return img;
    }
    // Whether the device can read the last frame without drawing it again: always with the
    // presenting thread, which shows frames drawn aside; otherwise only a frame kept aside.
    static bool DeviceHoldsTheFrame() {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        return Renderer::device()->ReadPixels(px, w, h);
    }
    static inline std::unique_ptr<SdlWindow> window;
    static inline bool opened = false;
    static inline std::string openError;
};
using RenderWindow = WindowTest<PresentThread::On>;
using SwapWindow = WindowTest<PresentThread::Off>;

// Takes a pointer to the first of at least three bytes, red first, and ignores alpha. The
// tolerance is inclusive: an expected 204 accepts 201 to 207.
void ExpectColor(const uint8_t* p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(p[0], r, 3) << what;
    EXPECT_NEAR(p[1], g, 3) << what;
    EXPECT_NEAR(p[2], b, 3) << what;
}

TEST_F(RenderWindow, LitBoxAtCentreClearColourAtCorner) {
    Image img = Frame();
    ASSERT_EQ(img.w, 320);
    ASSERT_EQ(img.h, 180);
    // Ambient 0.2 plus a head-on sun of 0.6 on a red surface.
    ExpectColor(img.At(160, 90), 204, 0, 0, "centre");
    ExpectColor(img.At(2, 2), 0, 0, 255, "top-left corner");
    ExpectColor(img.At(317, 177), 0, 0, 255, "bottom-right corner");
}

TEST_F(RenderWindow, MaterialColourChangeShowsNextFrame) {
    BoxMaterial()->SetColor("_DiffuseColor", Color{0, 1, 0, 1});
    // The light is unchanged, so the full 0.8 * 255 = 204 now appears in green and the red of the
    // loaded material must be gone.
    ExpectColor(Frame().At(160, 90), 0, 204, 0, "after painting green");
}

TEST_F(RenderWindow, SunFromBehindLeavesOnlyAmbient) {
    // Turned half way round, the sun adds nothing to the face the camera sees, which leaves 0.2 *
    // 255 = 51.
    SceneManager::FindPath("Sun")->transform()->SetEulerAngles({0, 180, 0});
    ExpectColor(Frame().At(160, 90), 51, 0, 0, "ambient only");
}

TEST_F(RenderWindow, WorldToScreenPointLandsOnTheDrawnBox) {
    // A small box off-centre, found on screen where the camera says it is.
    GameObject* g = GameObject::Create("Marker");
    g->transform()->SetPosition({1.5f, 0.8f, -1.5f});
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = MeshBuilder::Box({0.2f, 0.2f, 0.2f});
    // Unlit keeps the sun and ambient out of the result, so the marker's colour can be expected at
    // its full 255, 255, 0.
    r->material()->SetShader("Unlit");
    r->material()->SetColor("_DiffuseColor", Color{1, 1, 0, 1});
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Vector3 s = cam->WorldToScreenPoint(g->transform()->position());
    Image img = Frame();
    // Screen points count y from the bottom while At counts from the top, hence the flip: with a
    // height of 180, a screen y of 100 is row 79.
    ExpectColor(img.At(static_cast<int>(s.x), img.h - 1 - static_cast<int>(s.y)), 255, 255, 0, "marker");
}

// One effect to test. The function adds the component, sets any fields it needs and returns it as
// the base type, so a single test body can switch off whichever effect it was given.
struct EffectCase {
    const char* name;
    std::function<PostEffect*(GameObject*)> add;
};

// The window, made without a depth buffer, takes every frame drawn aside; the effect's result
// shows there as in the frame read back.
template <class Fixture>
void EffectChangesFrameDisabledLeavesItIdentical(const EffectCase& c) {
    Image plain = Fixture::Frame();
    PostEffect* pe = c.add(Camera::main()->gameObject());
    Fixture::window->PumpEvents();
    test::StepFrames(1);
    EXPECT_TRUE(Fixture::DeviceHoldsTheFrame());
    const Image intoWindow = Fixture::WindowPixels();
    Image blurred = Fixture::Frame();
    EXPECT_TRUE(intoWindow.px == blurred.px) << "the window shows what a kept frame shows";
    size_t changed = 0;
    for (size_t i = 0; i < plain.px.size(); ++i) changed += plain.px[i] != blurred.px[i];
    EXPECT_GT(changed, 100u) << "the effect should alter the box edges";
    pe->SetEnabled(false);
    Image off = Fixture::Frame();
    EXPECT_EQ(off.px, plain.px);
}

class PostEffectWindow : public RenderWindow, public ::testing::WithParamInterface<EffectCase> {};
class PostEffectSwapWindow : public SwapWindow, public ::testing::WithParamInterface<EffectCase> {};
TEST_P(PostEffectWindow, EnabledChangesFrameDisabledLeavesItIdentical) {
    EffectChangesFrameDisabledLeavesItIdentical<RenderWindow>(GetParam());
}
TEST_P(PostEffectSwapWindow, EnabledChangesFrameDisabledLeavesItIdentical) {
    EffectChangesFrameDisabledLeavesItIdentical<SwapWindow>(GetParam());
}

const auto kEffectCases = ::testing::Values(
    EffectCase{"RadialBlur", [](GameObject* g) { return g->AddComponent<RadialBlur>(); }},
    EffectCase{"RadialBlurEffect2", [](GameObject* g) { return g->AddComponent<RadialBlurEffect2>(); }},
    EffectCase{"FocusedBlursPE", [](GameObject* g) {
                   auto* f = g->AddComponent<FocusedBlursPE>();
                   f->Focus = {0.1f, 0.1f, 1};  // box edges fall in the blurred area
                   return f;
               }});
const auto EffectName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Effects, PostEffectWindow, kEffectCases, EffectName);
INSTANTIATE_TEST_SUITE_P(Effects, PostEffectSwapWindow, kEffectCases, EffectName);

TEST_F(RenderWindow, RadialBlurWithoutShaderOrStrengthPassesFrameUnchanged) {
    Image plain = Frame();
    auto* rb = Camera::main()->gameObject()->AddComponent<RadialBlur>();
    rb->SampleStrength = 0;
    EXPECT_EQ(Frame().px, plain.px);
    // The strength goes back to a non-zero value first, so the second comparison depends on the
    // shader field alone.
    rb->SampleStrength = 2;
    rb->shader = "";
    EXPECT_EQ(Frame().px, plain.px);
}

TEST_F(RenderWindow, ScreenshotCommandWritesThePng) {
    Frame();
    const std::string path = ::testing::TempDir() + "/apex_shot.png";
    // A picture left by an earlier run would otherwise load below and hide a command that wrote
    // nothing.
    std::filesystem::remove(path);
    std::ostringstream out;
    Console::Execute(
        "screenshot " + path, [] { test::StepFrames(1); }, out);
    int w = 0, h = 0, c = 0;
    // The final 4 makes stb_image return four channels whatever the file holds, which the * 4
    // offsets below rely on; c receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &c, 4);
    ASSERT_NE(data, nullptr) << "no PNG at " << path;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    ExpectColor(&data[(90 * w + 160) * 4], 204, 0, 0, "PNG centre");
    ExpectColor(&data[(2 * w + 2) * 4], 0, 0, 255, "PNG corner");
    stbi_image_free(data);

    // Each of these paths must raise ConsoleError rather than fail quietly.
    for (const char* bad : {"shot.jpg", "", "/no/such/folder/shot.png"}) {
        std::ostringstream o;
        EXPECT_THROW(Console::Execute(
                         std::string("screenshot ") + bad, [] {}, o),
                     ConsoleError)
            << bad;
    }
}

TEST_F(RenderWindow, Draw2DTexturesReuploadWhenTheirVersionChanges) {
    auto tex = Texture::Create(2, 2, std::vector<uint8_t>(16, 255), {false, false, false});
    int layer = Draw2D::AddLayer(0, [tex] { Draw2D::Rect(tex, {0, 0, 40, 40}, {0, 0, 1, 1}, Color::white()); });
    Image a = Frame();
    // 2D coordinates start at the bottom left, so the middle of the 40 pixel square is 20 rows up
    // from the lower edge: row 160 of 180.
    ExpectColor(a.At(20, a.h - 20), 255, 255, 255, "white texture");
    const uint8_t magenta[16] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
    tex->UpdateRegion(0, 0, 2, 2, magenta);
    Image b = Frame();
    ExpectColor(b.At(20, b.h - 20), 255, 0, 255, "updated texture");
    Draw2D::RemoveLayer(layer);
}

// Drawn at an eighth of its size, a mipmapped checker of single black and white texels shows
// its smaller levels: an even grey, where level 0 alone would alias and missing levels are black.
TEST_F(RenderWindow, MipmappedTexturesShowTheirLevelsWhenSmall) {
    std::vector<uint8_t> checker(64 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 2) std::fill_n(&checker[(y * 64 + x) * 4], 3, 0);
    auto tex = Texture::Create(64, 64, checker, {.linearFilter = true, .mipmaps = true});
    int layer = Draw2D::AddLayer(0, [tex] { Draw2D::Rect(tex, {0, 0, 8, 8}, {0, 0, 1, 1}, Color::white()); });
    const Image img = Frame();
    for (int x : {1, 4, 6}) {
        const uint8_t* p = img.At(x, img.h - 1 - x);
        EXPECT_NEAR(p[0], 128, 8) << "at " << x;
        EXPECT_NEAR(p[1], 128, 8) << "at " << x;
    }
    Draw2D::RemoveLayer(layer);
}

// A one-byte texture (the glyph atlas) draws white with its byte as alpha; changed rectangles go
// up on their own, so each lands where it belongs and leaves the rest as it was.
TEST_F(RenderWindow, CoverageTextureDrawsWhiteAndTakesPartialUpdates) {
    // Taken before the layer exists, to give the colours that must show through wherever the
    // coverage byte is 0.
    const Image bg = Frame();
    // The first four bytes are the bottom row. Filtering is off so that each texel fills a sharp
    // 20 by 20 block of the 80 by 40 rectangle.
    auto tex = Texture::Create(4, 2, {255, 0, 255, 0, 0, 0, 0, 0},
                               {.linearFilter = false, .format = TextureFormat::Coverage8});
    int layer = Draw2D::AddLayer(0, [tex] { Draw2D::Rect(tex, {0, 0, 80, 40}, {0, 0, 1, 1}, Color::white()); });
    // Column c of the bottom row, and of the top row.
    auto expectRow = [&](const char* what, std::array<bool, 4> bottom, std::array<bool, 4> top) {
        const Image img = Frame();
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 2; ++row) {
                // Samples the middle of a texel's block: column 2 of the top row is x = 10 + 40 =
                // 50 and y = 180 - 10 - 20 = 150.
                const int x = 10 + 20 * c, y = img.h - 10 - 20 * row;
                const bool on = row == 0 ? bottom[c] : top[c];
                const uint8_t* want = bg.At(x, y);
                SCOPED_TRACE(std::string(what) + " column " + std::to_string(c) + " row " + std::to_string(row));
                if (on)
                    ExpectColor(img.At(x, y), 255, 255, 255, "covered");
                else
                    ExpectColor(img.At(x, y), want[0], want[1], want[2], "uncovered shows what is behind");
            }
    };
    expectRow("first upload", {true, false, true, false}, {false, false, false, false});
    const uint8_t one[1] = {255}, two[2] = {255, 0};
    // Writes columns 1 and 2 of the bottom row, setting one and clearing the other, so 1 0 1 0
    // becomes 1 1 0 0. Columns 0 and 3 lie outside the region and must keep their values.
    tex->UpdateRegion(1, 0, 2, 1, two);  // two changes before the next frame go up together
    tex->UpdateRegion(3, 1, 1, 1, one);
    expectRow("two changes", {true, true, false, false}, {false, false, false, true});
    tex->UpdateRegion(0, 1, 1, 1, one);
    expectRow("a later change", {true, true, false, false}, {true, false, false, true});
    Draw2D::RemoveLayer(layer);
}

// Swapped by the main thread or shown by the presenting thread, every frame is drawn aside and
// copied into the window (which has no depth buffer of its own). Either way the window shows,
// pixel for pixel, the frame read back, at full size and scaled up.
template <class Fixture>
void WindowMatchesTheFrameReadBack() {
    const auto layer = Draw2D::AddLayer(0, [] { Draw2D::FillRect({20, 20, 60, 30}, Color{1, 1, 1, 0.5f}); });
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Low}) {
        Renderer::SetQuality(q);
        Fixture::window->PumpEvents();
        test::StepFrames(1);
        EXPECT_TRUE(Fixture::DeviceHoldsTheFrame());
        const Image direct = Fixture::WindowPixels();
        Image kept;
        ASSERT_TRUE(Renderer::ReadFrame(kept.px, kept.w, kept.h));
        EXPECT_EQ(kept.w, direct.w);
        EXPECT_TRUE(kept.px == direct.px) << Renderer::QualityName(q);
        ExpectColor(direct.At(160, 90), 204, 0, 0, "box");
    }
    Draw2D::RemoveLayer(layer);
    Renderer::SetQuality(RenderQuality::High);
}
TEST_F(RenderWindow, WindowMatchesTheFrameReadBack) {
    ASSERT_TRUE(window->presenting());
    WindowMatchesTheFrameReadBack<RenderWindow>();
}
TEST_F(SwapWindow, WindowMatchesTheFrameReadBack) {
    ASSERT_FALSE(window->presenting());
    WindowMatchesTheFrameReadBack<SwapWindow>();
}

// An image from a file leaves only the GPU's copy once drawn; a new device (the window opened
// again, as after a lost context) reads it from the file and draws it the same.
TEST_F(RenderWindow, FileTexturesDropTheirPixelsAndComeBackOnANewDevice) {
    const auto path = std::filesystem::temp_directory_path() / ("apex-win-tex-" + std::to_string(::getpid()) + ".png");
    std::vector<uint8_t> magenta;
    for (int i = 0; i < 16; ++i) magenta.insert(magenta.end(), {255, 0, 255, 255});
    ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 4, 4, magenta.data(), 16));
    auto tex = Textures::LoadFile(path.string(), {false, false, false});
    int layer = Draw2D::AddLayer(0, [tex] { Draw2D::Rect(tex, {0, 0, 40, 40}, {0, 0, 1, 1}, Color::white()); });
    Image a = Frame();
    ExpectColor(a.At(20, a.h - 20), 255, 0, 255, "first device");
    EXPECT_FALSE(tex->holdsPixels());

    window->Close();
    std::string error;
    ASSERT_TRUE(window->Open(Settings(), error)) << error;
    Image b = Frame();
    ExpectColor(b.At(20, b.h - 20), 255, 0, 255, "second device");
    EXPECT_FALSE(tex->holdsPixels());
    Draw2D::RemoveLayer(layer);
    std::filesystem::remove(path);
}

// EGL lets one thread at a time have a context current on a window (as on a phone), so the
// presenting thread cannot take its own; the window says so and the main thread swaps.
TEST(EglWindow, ThePresenterStepsAsideAndTheMainThreadSwaps) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SdlWindow window;
    Log::ClearRecent();
    std::string error;
    const bool opened = window.Open(RenderWindow::Settings(), error);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    if (!opened) GTEST_SKIP() << "no EGL window on this display: " << error;
    EXPECT_FALSE(window.presenting());
    EXPECT_TRUE(Log::Contains("cannot be shown from a second thread"));
    test::LoadRenderScene();
    window.PumpEvents();
    test::StepFrames(1);
    Image img;
    ASSERT_TRUE(Renderer::ReadFrame(img.px, img.w, img.h));
    ASSERT_EQ(img.w, 320);
    ExpectColor(img.At(160, 90), 204, 0, 0, "the lit box");
    GameLoop::Reset();
    SceneManager::UnloadAll();
    window.Close();
}

TEST_F(RenderWindow, ResizedScreenRendersAtTheNewSize) {
    Screen::SetSize(200, 100);
    Image img = Frame();
    EXPECT_EQ(img.w, 200);
    EXPECT_EQ(img.h, 100);
    ExpectColor(img.At(100, 50), 204, 0, 0, "centre after resize");
    // Puts back the size the suite was opened with, since later tests expect 320 by 180.
    Screen::SetSize(320, 180);
}

}  // namespace
}  // namespace apex

namespace apex {
namespace {

TEST_F(RenderWindow, DevOverlayDrawsTextOverTheScene) {
    Image plain = Frame();
    DevOverlay::Install();
    DevOverlay::SetVisible(true);
    Log::Info("overlay line for the test");
    Image over = Frame();
    // The panel darkens the clear colour at the top-left; glyph pixels are bright.
    const uint8_t* panel = over.At(12, 12);
    EXPECT_LT(panel[2], plain.At(12, 12)[2]);
    int bright = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) bright += over.At(x, y)[0] > 200 && over.At(x, y)[2] > 200;
    EXPECT_GT(bright, 20) << "no text pixels in the overlay";
    std::string err;
    Renderer::SaveScreenshot(::testing::TempDir() + "/apex_overlay.png", err);
    DevOverlay::SetVisible(false);
    // The overlay is still installed at this point, so this shows that hiding it is enough to
    // restore the exact picture.
    EXPECT_EQ(Frame().px, plain.px);
    DevOverlay::Uninstall();
}

}  // namespace
}  // namespace apex

namespace apex {
namespace {

TEST_F(RenderWindow, SunShadowFallsUnderAFloatingBox) {
    GameObject* cam = Camera::main()->gameObject();
    cam->transform()->SetPosition({0, 6, -10});
    cam->transform()->LookAt({0, 0, 0});
    GameObject* sun = SceneManager::FindPath("Sun");
    sun->transform()->SetEulerAngles({90, 0, 0});  // straight down
    GameObject* box = SceneManager::FindPath("Box");
    // Raised to y = 2, the box hangs over the origin and casts its shadow there, while the camera,
    // above and to one side, still sees the ground beneath it.
    box->transform()->SetPosition({0, 2, 0});
    GameObject* ground = GameObject::Create("Ground");
    auto* r = ground->AddComponent<MeshRenderer>();
    r->mesh = MeshBuilder::Plane({40, 40});
    r->material()->SetColor("_DiffuseColor", Color::white());

    Camera* c = Camera::main();
    // Finds the pixel where a world point is drawn. The result points into img, so it is valid
    // only while that image lives and is not reassigned.
    auto pixel = [&](const Image& img, Vector3 world) {
        Vector3 s = c->WorldToScreenPoint(world);
        return img.At(static_cast<int>(s.x), img.h - 1 - static_cast<int>(s.y));
    };
    Image img = Frame();
    EXPECT_NEAR(pixel(img, {0, 0, 0})[0], 51, 4) << "under the box: ambient only";
    EXPECT_NEAR(pixel(img, {4, 0, 0})[0], 204, 4) << "open ground: ambient and sun";

    // The same point must now rise from 51 to 204, which proves that the shadow made it dark and
    // not the box hiding it or the angle of the light.
    sun->GetComponent<Light>()->shadows = false;
    img = Frame();
    EXPECT_NEAR(pixel(img, {0, 0, 0})[0], 204, 4) << "shadows off";
}

// At four lookups a pixel, lit draws wholly outside the sun's box skip them; anything reaching into it,
// however far it goes on, keeps its shadows.
TEST_F(RenderWindow, OnlyWhatReachesIntoTheSunsBoxLooksUpItsShadow) {
    Renderer::SetQuality(RenderQuality::High);  // four lookups a pixel
    GameObject* cam = Camera::main()->gameObject();
    cam->transform()->SetPosition({0, 3, -10});
    cam->transform()->LookAt({0, 1, 20});
    SceneManager::FindPath("Sun")->transform()->SetEulerAngles({90, 0, 0});  // straight down
    SceneManager::FindPath("Box")->transform()->SetPosition({0, 2, 0});
    auto add = [](std::shared_ptr<Mesh> mesh, Vector3 at) {
        auto* r = GameObject::Create("Receiver")->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->material()->SetColor("_DiffuseColor", Color::white());
        r->transform()->SetPosition(at);
    };
    add(MeshBuilder::Plane({40, 400}), {0, 0, 190});   // from under the camera to far beyond the box
    add(MeshBuilder::Box({60, 20, 2}), {0, 10, 330});  // a wall far ahead, out of the box
    Camera* c = Camera::main();
    auto pixel = [&](const Image& img, Vector3 world) {
        Vector3 s = c->WorldToScreenPoint(world);
        return img.At(static_cast<int>(s.x), img.h - 1 - static_cast<int>(s.y));
    };
    auto* gl = dynamic_cast<GLRenderDevice*>(Renderer::device());
    ASSERT_NE(gl, nullptr);
    const Image img = Frame();
    EXPECT_NEAR(pixel(img, {0, 0, 0})[0], 51, 4) << "the long ground's shadow under the box";
    EXPECT_NEAR(pixel(img, {4, 0, 0})[0], 204, 4) << "and its open part";
    ExpectColor(pixel(img, {0, 10, 329}), 51, 51, 51, "the wall's face, the sun edge-on");
    EXPECT_EQ(gl->unshadowedDraws(), 1) << "the wall alone";
}

// A view handed to the rasteriser in pieces keeps its depth and the sun's shadow from one piece
// to the next: the picture is the one drawn whole.
TEST_F(RenderWindow, AViewDrawnInPiecesShowsWhatItShowsWhole) {
    GameObject* cam = Camera::main()->gameObject();
    cam->transform()->SetPosition({0, 4, -10});
    cam->transform()->LookAt({0, 1, 0});
    SceneManager::FindPath("Sun")->transform()->SetEulerAngles({60, 20, 0});
    auto add = [](std::shared_ptr<Mesh> mesh, Vector3 at, Color color) {
        auto* r = GameObject::Create("Piece")->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->material()->SetColor("_DiffuseColor", color);
        r->transform()->SetPosition(at);
    };
    add(MeshBuilder::Plane({40, 40}), {0, 0, 0}, Color::white());
    // Boxes in a line from the camera, each half behind the one before, in other colours.
    for (int i = 0; i < 6; ++i)
        add(MeshBuilder::Box({1.5f, 2, 1.5f}), {0.6f * static_cast<float>(i), 1, 2.f * static_cast<float>(i)},
            Color{i % 2 ? 1.f : 0.2f, i % 3 ? 0.3f : 1.f, 0.5f, 1});
    auto* gl = dynamic_cast<GLRenderDevice*>(Renderer::device());
    ASSERT_NE(gl, nullptr);
    const int before = gl->viewPieceTriangles();

    gl->SetViewPieceTriangles(0);
    Frame();
    const Image whole = Frame();
    EXPECT_EQ(gl->viewFlushes(), 0);
    gl->SetViewPieceTriangles(12);  // a box at a time
    const Image pieces = Frame();
    EXPECT_GE(gl->viewFlushes(), 5);
    gl->SetViewPieceTriangles(before);
    EXPECT_TRUE(pieces.px == whole.px) << "the pieces changed the picture";
}

// The device keeps the sun's map between frames and draws again only where something changed:
// what it shows must be what a map drawn whole shows.
TEST_F(RenderWindow, AKeptShadowMapRedrawsWhatMovedAsAWholeRedrawWould) {
    GameObject* cam = Camera::main()->gameObject();
    cam->transform()->SetPosition({0, 6, -10});
    cam->transform()->LookAt({0, 0, 0});
    SceneManager::FindPath("Sun")->transform()->SetEulerAngles({90, 0, 0});  // straight down
    GameObject* box = SceneManager::FindPath("Box");
    box->transform()->SetPosition({0, 2, 0});
    auto* r = GameObject::Create("Ground")->AddComponent<MeshRenderer>();
    r->mesh = MeshBuilder::Plane({80, 80});
    r->material()->SetColor("_DiffuseColor", Color::white());
    auto* gl = dynamic_cast<GLRenderDevice*>(Renderer::device());
    ASSERT_NE(gl, nullptr);
    Camera* c = Camera::main();
    auto pixel = [&](const Image& img, Vector3 world) {
        Vector3 s = c->WorldToScreenPoint(world);
        return img.At(static_cast<int>(s.x), img.h - 1 - static_cast<int>(s.y))[0];
    };
    // Drawn whole: a change of map size (the quality) starts the map again.
    auto redrawnWhole = [&] {
        Renderer::SetQuality(RenderQuality::Low);
        Frame();
        Renderer::SetQuality(RenderQuality::High);
        Image img = Frame();
        EXPECT_GE(gl->shadowDraws(), 2) << "the box and the ground, in each repeat of the map they cross";
        return img;
    };

    const Image first = redrawnWhole();
    EXPECT_NEAR(pixel(first, {0, 0, 0}), 51, 4) << "under the box";
    EXPECT_EQ(Frame().px, first.px);
    EXPECT_EQ(gl->shadowDraws(), 0) << "nothing moved, nothing drawn";

    box->transform()->SetPosition({3, 2, 0});
    const Image moved = Frame();
    EXPECT_GT(gl->shadowDraws(), 0);
    EXPECT_NEAR(pixel(moved, {0, 0, 0}), 204, 4) << "its old shadow is gone";
    EXPECT_NEAR(pixel(moved, {3, 0, 0}), 51, 4) << "and falls where it is now";
    EXPECT_EQ(redrawnWhole().px, moved.px);

    // The camera slides and the sun's box steps with it: only the strip it steps onto is drawn.
    // A short view makes the box small enough to see across, with an uneven row of posts in it,
    // so a strip left stale would show another place's shadows.
    c->farClipPlane = 14;
    for (float px : {-7.f, -4.5f, -1.f, 1.5f, 5.f, 7.5f}) {
        auto* post = GameObject::Create("Post")->AddComponent<MeshRenderer>();
        post->mesh = MeshBuilder::Box({0.6f, 3, 0.6f});
        post->transform()->SetPosition({px, 1.5f, 2});
    }
    for (float x : {2.3f, 4.1f, -1.7f, -5.9f}) {
        cam->transform()->SetPosition({x, 6, -10});
        cam->transform()->LookAt({x, 0, 0});
        const Image slid = Frame();
        EXPECT_EQ(redrawnWhole().px, slid.px) << "camera at x " << x;
    }
}

}  // namespace
}  // namespace apex

namespace apex {
namespace {

TEST_F(RenderWindow, StackedBlursOfDifferentSizesSurviveAResize) {
    Image plain = Frame();
    GameObject* cam = Camera::main()->gameObject();
    cam->AddComponent<RadialBlur>();
    cam->AddComponent<RadialBlurEffect2>()->downSampleFactor = 3;
    Image a = Frame();
    EXPECT_NE(a.px, plain.px);
    EXPECT_EQ(Frame().px, a.px);  // steady from frame to frame
    Screen::SetSize(256, 144);
    Image b = Frame();
    EXPECT_EQ(b.w, 256);
    EXPECT_GT(b.At(128, 72)[0], 150);  // the box still shows through at the centre
    Screen::SetSize(320, 180);
    // Returning to the first size must reproduce the first blurred frame byte for byte, so nothing
    // kept from the 256 by 144 frame may leak into it.
    EXPECT_EQ(Frame().px, a.px);
}

}  // namespace
}  // namespace apex

namespace apex {
namespace {

TEST_F(RenderWindow, OffScreenCameraPictureShowsThroughDraw2D) {
    // The screen camera looks away from the box; a second camera draws it into a texture that a
    // 2D layer puts in the corner.
    Camera::main()->transform()->SetEulerAngles({0, 180, 0});
    GameObject* g = GameObject::Create("Mirror");
    g->transform()->SetPosition({0, 0, -5});
    auto* mirror = g->AddComponent<Camera>();
    mirror->renderToScreen = false;
    mirror->targetWidth = 64;
    mirror->targetHeight = 64;
    mirror->backgroundColor = Color::white();
    std::shared_ptr<Texture> pic = mirror->targetTexture();
    // Drawn at its own 64 by 64 size, so picture and screen pixels match one to one and the
    // picture's centre lies 32 pixels in from the left and bottom edges.
    int layer = Draw2D::AddLayer(0, [pic] { Draw2D::Rect(pic, {0, 0, 64, 64}, {0, 0, 1, 1}, Color::white()); });
    Image img = Frame();
    // The screen camera clears to blue and the mirror to white, so the three checks tell which
    // camera drew each spot.
    ExpectColor(img.At(160, 90), 0, 0, 255, "screen centre: nothing but sky");
    ExpectColor(img.At(32, img.h - 32), 204, 0, 0, "picture centre: the lit box");
    ExpectColor(img.At(2, img.h - 3), 255, 255, 255, "picture corner: its own clear colour");
    Draw2D::RemoveLayer(layer);
}

}  // namespace
}  // namespace apex
