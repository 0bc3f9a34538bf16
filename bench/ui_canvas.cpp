// Filling the 2D list for a busy screen: 40 panels/buttons with images and 40 labels of mixed
// Chinese and English (glyphs already in the atlas after the first frame), and hit testing.
#include <benchmark/benchmark.h>

#include "platform/app/game_loop.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/draw2d.h"
#include "platform/resources/assets.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace apex {
namespace {

// Both benchmarks run on this screen. The items fill five columns and eight rows: item 7 lands in
// column 2, row 1, at x = -780 + 2 * 390 = 0 and y = -420 + 120 = -300. The closing Step puts the
// new objects through one frame before anything is timed.
void BuildScreen() {
    GameLoop::Reset();
    Assets::SetRoot(APEX_SOURCE_DIR "/assets");  // the shipped sprites and fonts, from any directory
    Screen::SetSize(1920, 1080);
    SceneManager::Activate(std::make_unique<Scene>("Bench"));
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto panel = Sprites::Load("panel");
    for (int i = 0; i < 40; ++i) {
        GameObject* g = GameObject::Create("Item" + std::to_string(i), canvas);
        auto* rt = g->AddComponent<RectTransform>();
        rt->sizeDelta = {360, 120};
        g->transform()->SetLocalPosition({-780.f + (i % 5) * 390, -420.f + (i / 5) * 120, 0});
        auto* img = g->AddComponent<Image>();
        img->sprite = panel;
        img->type = ImageType::Sliced;
        img->sliceBorder = 32;
        g->AddComponent<Button>();
        GameObject* l = GameObject::Create("Label", g);
        auto* lr = l->AddComponent<RectTransform>();
        // Anchors at opposite corners with a zero size delta stretch the label over its whole 360
        // by 120 item.
        lr->anchorMin = {0, 0};
        lr->anchorMax = {1, 1};
        lr->sizeDelta = {0, 0};
        auto* t = l->AddComponent<Text>();
        t->text = "第" + std::to_string(i + 1) + "关 Level " + std::to_string(i + 1) + " <color=#FFD700>★★★</color>";
        t->fontSize = 36;
        t->alignment = TextAnchor::MiddleCenter;
        // Keeps the label out of hit testing, so a ray lands on the button's image instead.
        t->raycastTarget = false;
    }
    GameLoop::Step(1.f / 45);
}

void BM_FillUiList(benchmark::State& state) {
    BuildScreen();
    // One untimed build, so first-use work such as adding glyphs to the atlas stays out of the
    // measurement.
    Draw2D::BuildFrame();
    for (auto _ : state) {
        Draw2D::BuildFrame();
        benchmark::DoNotOptimize(Draw2D::vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(Draw2D::vertices().size());
    GameLoop::Reset();
}
BENCHMARK(BM_FillUiList)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    BuildScreen();
    float x = 0;
    for (auto _ : state) {
        // Sweeps along the middle of the screen: 37, 74 and on to 1924, just past the right edge,
        // then back to 0.
        x = x > 1900 ? 0 : x + 37;
        benchmark::DoNotOptimize(EventSystem::Raycast({x, 540}));
    }
    GameLoop::Reset();
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace apex
