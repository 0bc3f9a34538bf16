// The garage scene: entering it (boot and every screen's first frame), the screen transitions a
// player walks through, and each race scene's background load behind the loading screen.
// Headless (null renderer): the game-side cost of a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/game_context.h"
#include "platform/app/game_loop.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/sdk/local_sdks.h"
#include "platform/sdk/main_thread.h"
#include "platform/sdk/sdk_services.h"
#include "platform/sdk/sdk_settings.h"
#include "platform/ui/button.h"
#include "race/game_mgr.h"

namespace apex {
namespace {

using Clock = std::chrono::steady_clock;

struct World {
    World() {
        Log::SetStderr(false);
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        SceneLoader::Install();
        profile = (std::filesystem::temp_directory_path() / "apex-bench-menu").string();
        std::filesystem::create_directories(profile);
        LocalSdks::Install(SdkSettings::Load(profile), profile, false);
        Screen::SetSize(1920, 1080);
    }
    ~World() {
        Sdk::Reset();
        MainThread::Clear();
        std::filesystem::remove_all(profile);
    }
    void Fresh() {
        GameContext::ShutdownManagers();
        GameLoop::Reset();
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        GameMgr::bp = BackPanel::Normal;
    }
    std::string profile;
};

World& W() {
    static World w;
    return w;
}

double Step() {
    const auto t0 = Clock::now();
    GameLoop::Step(1.f / 45.f);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Press(const char* path) {
    if (GameObject* g = SceneManager::FindPath(path))
        if (auto* b = g->GetComponent<Button>()) b->onClick.Invoke();
}

// A new process's garage scene up to its first frame with the main menu.
void BM_GarageEntry(benchmark::State& state) {
    W();
    for (auto _ : state) {
        W().Fresh();
        SceneManager::LoadSceneNow("Garage");
        Step();
    }
}
BENCHMARK(BM_GarageEntry)->Unit(benchmark::kMillisecond);

// Menu → garage → level selection → boosts → loading: the slowest frame of the walk.
void BM_ScreenTransitions(benchmark::State& state) {
    W();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        W().Fresh();
        SceneManager::LoadSceneNow("Garage");
        for (int i = 0; i < 5; ++i) Step();
        state.ResumeTiming();
        double slowest = 0;
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) slowest = std::max(slowest, Step());
        };
        Press("Canvas/MenuView/Root/btnPlay");
        run(30);
        Press("Canvas/CarsView/Root/btnNext");
        run(30);
        Press("Canvas/MapView/Root/btnNext");
        run(15);
        Press("Canvas/CarsView/Root/btnBack");
        run(5);
        worst = std::max(worst, slowest);
    }
    state.counters["slowest_frame_ms"] = worst;
}
BENCHMARK(BM_ScreenTransitions)->Unit(benchmark::kMillisecond)->Iterations(5);

// A race scene loading in the background, frame by frame, until it waits at 0.9 for activation.
void BM_RaceSceneBackgroundLoad(benchmark::State& state) {
    W();
    const std::string scene = std::to_string(state.range(0));
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        W().Fresh();
        SceneManager::LoadSceneNow("Garage");
        Step();
        state.ResumeTiming();
        auto op = SceneManager::LoadSceneAsync(scene);
        op->allowSceneActivation = false;
        frames = 0;
        while (op->progress() < 0.9f && frames < 2000) {
            worst = std::max(worst, Step());
            ++frames;
        }
        state.PauseTiming();
        op->allowSceneActivation = true;
        for (int i = 0; i < 3; ++i) Step();
        state.ResumeTiming();
    }
    state.counters["frames_to_ready"] = frames;
    state.counters["slowest_frame_ms"] = worst;
}
BENCHMARK(BM_RaceSceneBackgroundLoad)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace apex
