// The developer overlay: F3 toggles it, and its bitmap text lays out glyph by glyph.
#include "platform/app/dev_overlay.h"

#include <gtest/gtest.h>

#include "platform/core/device.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/renderer.h"

namespace apex {
namespace {

TEST(DevOverlayText, F3TogglesTheOverlayLayer) {
    GameLoop::Reset();
    SceneManager::UnloadAll();
    SceneManager::Activate(std::make_unique<Scene>("Overlay"));
    Renderer::Install(std::make_unique<NullRenderDevice>());
    DevOverlay::Install();
    DevOverlay::SetVisible(false);
    // A hidden overlay must add nothing to the 2D pass, so the device sees zero commands.
    test::StepFrames(2);
    auto& dev = *static_cast<NullRenderDevice*>(Renderer::device());
    EXPECT_EQ(dev.last2DCommands, 0u);
    Input::SetKey("F3", true);
    test::StepFrames(1);
    // The press does the toggling. The key is let go here so that the 60 frames below leave the
    // overlay on and the next press counts as a new one.
    Input::SetKey("F3", false);
    EXPECT_TRUE(DevOverlay::visible());
    EXPECT_GT(Draw2D::indices().size(), 100u);  // panel plus text glyphs
    test::StepFrames(60);
    EXPECT_NEAR(DevOverlay::fps(), 45.f, 1.f);
    Input::SetKey("F3", true);
    test::StepFrames(1);
    EXPECT_FALSE(DevOverlay::visible());
    EXPECT_TRUE(Draw2D::commands().empty());
    Input::SetKey("F3", false);
    DevOverlay::Uninstall();
    Renderer::Uninstall();
    SceneManager::UnloadAll();
}

TEST(DevOverlayText, MedianAndP99FollowTheRecentFrames) {
    GameLoop::Reset();
    SceneManager::UnloadAll();
    SceneManager::Activate(std::make_unique<Scene>("Overlay"));
    DevOverlay::Install();
    for (int i = 0; i < 400; ++i) GameLoop::Step(1.f / 100);  // pushed out of the window below
    for (int i = 0; i < 200; ++i) GameLoop::Step(1.f / 50);
    // With 300 frames kept, 200 at 20 ms and 100 at 40 ms put the middle rank at 20 and the 99th
    // percentile at 40. The 400 earlier frames at 10 ms would pull the median down to 10 if they
    // still counted.
    for (int i = 0; i < 100; ++i) GameLoop::Step(1.f / 25);
    EXPECT_NEAR(DevOverlay::medianMs(), 20.f, 0.01f);
    EXPECT_NEAR(DevOverlay::p99Ms(), 40.f, 0.01f);
    // 297 fast frames leave three of the 40 ms ones in the window. They sit at sorted ranks 298 to
    // 300, just past 0.99 * 300 = 297.
    for (int i = 0; i < 297; ++i) GameLoop::Step(1.f / 100);
    EXPECT_NEAR(DevOverlay::medianMs(), 10.f, 0.01f);
    EXPECT_NEAR(DevOverlay::p99Ms(), 40.f, 0.01f) << "three slow frames of 300 are the 99th percentile";
    DevOverlay::Uninstall();
    SceneManager::UnloadAll();
}

TEST(DevOverlayText, GlyphsScaleAndAdvance) {
    Draw2D::Clear();
    DevOverlay::DrawText("A", {0, 100}, 1, Color::white());
    size_t oneGlyph = Draw2D::indices().size();
    EXPECT_GT(oneGlyph, 0u);
    Draw2D::Clear();
    DevOverlay::DrawText("AA", {0, 100}, 1, Color::white());
    // Exactly twice the indices shows that DrawText emits glyphs only, with no fixed extra such as
    // a panel.
    EXPECT_EQ(Draw2D::indices().size(), 2 * oneGlyph);
    EXPECT_GT(DevOverlay::TextWidth("AAAA", 2), DevOverlay::TextWidth("AA", 2));
    EXPECT_FLOAT_EQ(DevOverlay::TextWidth("AB", 2), 2 * DevOverlay::TextWidth("AB", 1));
    for (const Vertex2D& v : Draw2D::vertices()) EXPECT_LE(v.position.y, 100.f);  // drawn below the top line
    Draw2D::Clear();
}

}  // namespace
}  // namespace apex
