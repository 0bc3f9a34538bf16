// Headless race speed: game time raced per second of wall-clock time and the cost of one frame
// of race logic and physics.
//  - BM_FullRace: a whole race of eight cars over three laps on three layouts. The speed is the
//    first pass's, with the drivers' stopwatches off as the game runs; the second pass times the
//    drivers' parts (the stopwatches cost a few per cent of a frame).
//  - BM_OneCarHeadless: the player's car alone on the autopilot, from the start signal on, for
//    two minutes of game time on every race scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "../tests/support/desktop_services.h"
#include "core/game_context.h"
#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "progression/map_manager.h"
#include "race/ai_car_controller.h"
#include "race/game_mgr.h"
#include "race_bench_boot.h"

namespace {
using namespace apex;

void Boot() { bench::BootRaceGame("apex-race-bench"); }

void BM_FullRace(benchmark::State& state) {
    Boot();
    Map* m = bench::EightCarRace(bench::FirstLevelPerScene().at(static_cast<size_t>(state.range(0))));
    double raced = 0, wall = 0;
    long frames = 0, profiledFrames = 0;
    AICarController::profile = DriverProfile{};
    int pass = 0;
    for (auto _ : state) {
        const bool profiling = pass++ == 1;
        AICarController::profile.on = profiling;
        Random::Seed(5);
        MapManager::Instance->currentMap = m;
        SceneManager::LoadSceneNow(std::to_string(m->sceneId));
        GameLoop::Step(1.f / 45.f);
        GameLoop::Step(1.f / 45.f);
        GameControll& gc = *GameMgr::Instance->gameControll;
        const float t0 = Time::time();
        const auto w0 = std::chrono::steady_clock::now();
        long n = 0;
        while (!gc.over && Time::time() - t0 < 900.f) {
            GameLoop::Step(1.f / 45.f);
            ++n;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        if (!gc.over) state.SkipWithError("the race did not end");
        if (profiling) {
            profiledFrames = n;
            continue;
        }
        wall += took;
        raced += Time::time() - t0;
        frames += n;
    }
    state.counters["sim_x_realtime"] = raced / wall;
    state.counters["ms_per_frame"] = 1000.0 * wall / static_cast<double>(frames);
    state.counters["race_s"] = raced;
    // The drivers' share of a frame: rays, navigation agent, steering and throttle.
    const DriverProfile& p = AICarController::profile;
    const double perFrame = 1e-6 / static_cast<double>(profiledFrames);
    state.counters["ai_rays_ms"] = static_cast<double>(p.rays) * perFrame;
    state.counters["ai_agent_ms"] = static_cast<double>(p.agent) * perFrame;
    state.counters["ai_steer_ms"] = static_cast<double>(p.steering) * perFrame;
    state.counters["ai_ms"] = static_cast<double>(p.rays + p.agent + p.steering) * perFrame;
    AICarController::profile.on = false;
    state.SetLabel("scene " + std::to_string(m->sceneId));
}
BENCHMARK(BM_FullRace)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

// A copy of the first level on race scene `sceneId`, with no opponents and laps enough not to
// finish (the sheet's levels stay as they are for the other benchmarks).
Map* SoloLevel(int sceneId) {
    static std::map<int, Map> solo;
    for (auto& m : MapManager::Instance->mapList)
        if (m->sceneId == sceneId) {
            Map& s = solo.insert_or_assign(sceneId, *m).first->second;
            s.aiCars.clear();
            s.lap = 99;
            s.gameMode = GameMode::Classics;
            return &s;
        }
    return nullptr;
}

void BM_OneCarHeadless(benchmark::State& state) {
    Boot();
    const int sceneId = static_cast<int>(state.range(0));
    Map* m = SoloLevel(sceneId);
    if (!m) {
        state.SkipWithError("no level on this scene");
        return;
    }
    constexpr float kDrive = 120.f;
    double raced = 0, wall = 0, path = 0;
    long frames = 0;
    for (auto _ : state) {
        Random::Seed(5);
        MapManager::Instance->currentMap = m;
        SceneManager::LoadSceneNow(std::to_string(m->sceneId));
        GameLoop::Step(1.f / 45.f);
        GameLoop::Step(1.f / 45.f);
        GameControll& gc = *GameMgr::Instance->gameControll;
        for (int i = 0; !gc.start && i < 45 * 60; ++i) GameLoop::Step(1.f / 45.f);
        if (!gc.start) state.SkipWithError("the race did not start");
        Transform* car = gc.playerAICarControll->transform();
        const float t0 = Time::time();
        const auto w0 = std::chrono::steady_clock::now();
        long n = 0;
        while (!gc.over && Time::time() - t0 < kDrive) {
            Vector3 q = car->position();
            GameLoop::Step(1.f / 45.f);
            path += (car->position() - q).magnitude();
            ++n;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        raced += Time::time() - t0;
        frames += n;
    }
    state.counters["sim_x_realtime"] = raced / wall;
    state.counters["ms_per_frame"] = 1000.0 * wall / static_cast<double>(frames);
    state.counters["km_driven"] = path / 1000.0 / static_cast<double>(state.iterations());  // proof it drove
    state.SetLabel("scene " + std::to_string(sceneId));
}
BENCHMARK(BM_OneCarHeadless)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
