// A real window under Xvfb: a UI panel with Chinese and English text, read back as pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/app/game_loop.h"
#include "platform/app/options.h"
#include "platform/core/device.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/scene_io/scene_io.h"

namespace apex {
namespace {

const char* kScene = R"({
  "name": "UiText",
  "objects": [
    { "name": "Main Camera", "components": [ { "type": "Camera", "backgroundColor": [0.1, 0.1, 0.3, 1] } ] },
    { "name": "Canvas", "components": [ { "type": "Canvas", "matchWidthOrHeight": 1 }, { "type": "RectTransform" } ],
      "children": [
        { "name": "Panel", "components": [
            { "type": "RectTransform", "sizeDelta": [1400, 700] },
            { "type": "Image", "sprite": "panel", "imageType": 1, "sliceBorder": 32, "color": [0.15, 0.17, 0.22, 1] } ],
          "children": [
            { "name": "Chinese", "position": [0, 140, 0], "components": [
                { "type": "RectTransform", "sizeDelta": [1200, 220] },
                { "type": "Text", "text": "漂移赛车 金币", "fontSize": 150, "alignment": 4, "color": [1, 1, 1, 1] } ] },
            { "name": "English", "position": [0, -160, 0], "components": [
                { "type": "RectTransform", "sizeDelta": [1200, 220] },
                { "type": "Text", "text": "Drift Racing", "fontSize": 150, "alignment": 4,
                  "color": [1, 1, 1, 1] } ] } ] } ] }
  ]
})";

struct Shot {
    std::vector<uint8_t> px;  // top row first
    int w = 0, h = 0;
    bool White(int x, int yFromTop) const {
        const uint8_t* p = &px[(static_cast<size_t>(yFromTop) * w + x) * 4];
        return p[0] > 170 && p[1] > 170 && p[2] > 170;
    }
};

// Share of text-coloured pixels in a region and the number of separate runs of inked columns.
void Ink(const Shot& s, int x0, int y0, int x1, int y1, float& share, int& runs) {
    int ink = 0;
    runs = 0;
    bool prev = false;
    for (int x = x0; x < x1; ++x) {
        bool col = false;
        for (int y = y0; y < y1; ++y)
            if (s.White(x, y)) {
                ++ink;
                col = true;
            }
        if (col && !prev) ++runs;
        prev = col;
    }
    share = static_cast<float>(ink) / ((x1 - x0) * (y1 - y0));
}

TEST(UiTextWindow, ChineseAndEnglishTextRenderAsGlyphs) {
    WindowSettings o;
    o.width = 640;
    o.height = 360;
    SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(o, error)) << error;
    GameLoop::Reset();
    SceneManager::UnloadAll();
    SceneManager::Activate(SceneLoader::BuildFromText("ui_text.json", kScene, "UiText"));
    Shot s;
    for (int i = 0; i < 3; ++i) {
        window.PumpEvents();
        GameLoop::Step(1.f / 45.f);
    }
    ASSERT_TRUE(Renderer::ReadFrame(s.px, s.w, s.h));
    ASSERT_EQ(s.w, Screen::width());
    std::string err;
    Renderer::SaveScreenshot(::testing::TempDir() + "/apex_ui_text.png", err);

    // Canvas scale is h / 1080; text boxes sit 140 units above and 160 below the centre.
    const float k = s.h / 1080.f;
    const int cx = s.w / 2, cy = s.h / 2;
    struct Region {
        const char* what;
        int centreY;
        int minRuns;
    };
    for (Region r :
         {Region{"Chinese", cy - static_cast<int>(140 * k), 6}, Region{"English", cy + static_cast<int>(160 * k), 9}}) {
        float share = 0;
        int runs = 0;
        Ink(s, cx - static_cast<int>(600 * k), r.centreY - static_cast<int>(100 * k), cx + static_cast<int>(600 * k),
            r.centreY + static_cast<int>(100 * k), share, runs);
        // Glyph strokes cover part of the box, in separate characters; a tofu box or a filled
        // rectangle would cover far more in fewer runs, an empty label nothing.
        EXPECT_GT(share, 0.03f) << r.what;
        EXPECT_LT(share, 0.45f) << r.what;
        EXPECT_GE(runs, r.minRuns) << r.what;
    }
    // The panel is drawn between the texts (its dark colour, not the camera's blue).
    const uint8_t* p = &s.px[(static_cast<size_t>(cy) * s.w + cx) * 4];
    EXPECT_NEAR(p[0], 0.15 * 255, 6);
    EXPECT_NEAR(p[2], 0.22 * 255, 6);

    GameLoop::Reset();
    SceneManager::UnloadAll();
    window.Close();
}

}  // namespace
}  // namespace apex
