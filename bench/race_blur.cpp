// Frame time of a shipped race scene (scene 1) in the chase view with the eight cars of a full
// grid in sight, at 1280x720 under a real window (run under xvfb-run), with and without the
// boost blurs. Argument: 0 no blur, 1 the boost's radial blur, 2 both radial blurs.
// Counters: median_ms, p99_ms, fps (1000 / median_ms).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "cameras/car_camera.h"
#include "platform/app/game_loop.h"
#include "platform/app/options.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/post_effects.h"
#include "platform/render/sdl_window.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"

namespace apex {
namespace {

void BM_RaceSceneBlur(benchmark::State& state) {
    Log::SetStderr(false);
    SdlWindow window;
    WindowSettings o;
    o.width = 1280;
    o.height = 720;
    std::string error;
    if (!window.Open(o, error)) {
        state.SkipWithError(("no window (run under xvfb-run): " + error).c_str());
        return;
    }
    GameLoop::Reset();
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    SceneLoader::Install();
    SceneManager::LoadSceneNow("1");
    // No race without a level: the grid is filled by hand and the chase view set on slot 7.
    if (GameObject* fly = SceneManager::FindPath("CameraLookScene")) fly->SetActive(false);
    GameObject* player = nullptr;
    for (int i = 0; i < 8; ++i) {
        Transform* slot = SceneManager::FindPath("Track/Level0/StartPoint/" + std::to_string(i))->transform();
        GameObject* car =
            Instantiate(Prefabs::Get(i == 7 ? "Car_Apex" : "AI_Cobra"), slot->position(), slot->rotation());
        if (i == 7) player = car;
    }
    CarCamera* rig = CarCamera::Instance;
    rig->cam->SetEnabled(true);
    rig->playerCar = player->transform();
    rig->GetPlayerCar();
    rig->InitCameraType(0);
    const int mode = static_cast<int>(state.range(0));
    rig->cam->GetComponent<RadialBlur>()->SetEnabled(mode >= 1);
    rig->cam->GetComponent<RadialBlurEffect2>()->SetEnabled(mode >= 2);
    for (int i = 0; i < 30; ++i) GameLoop::Step(1.f / 45);  // uploads, cars settle
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        window.PumpEvents();
        GameLoop::Step(1.f / 45);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["fps"] = median > 0 ? 1000.0 / median : 0;
    GameLoop::Reset();
    SceneManager::UnloadAll();
    window.Close();
}
BENCHMARK(BM_RaceSceneBlur)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace apex
