// Loading a race scene: the track builder's generation, meshes, colliders and the first frame.
#include <benchmark/benchmark.h>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "race/track_builder.h"

namespace apex {
namespace {

void Setup() {
    Log::SetStderr(false);
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    SceneLoader::Install();
}

void BM_BuildRaceScene(benchmark::State& state) {
    Setup();
    const std::string scene = std::to_string(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SceneLoader::Build(scene));
}
BENCHMARK(BM_BuildRaceScene)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

// As a race starts: nothing of the scene kept from an earlier load (the navigation mesh either).
void BM_LoadRaceSceneAndFirstFrame(benchmark::State& state) {
    Setup();
    const std::string scene = std::to_string(state.range(0));
    for (auto _ : state) {
        NavMesh::ClearCache();
        SceneManager::LoadSceneNow(scene);
        GameLoop::Step(1.f / 45.f);
    }
    GameLoop::Reset();
}
BENCHMARK(BM_LoadRaceSceneAndFirstFrame)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace apex
