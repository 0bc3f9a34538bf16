// One hundred races back to back in one process, cycling through every level of the sheet:
// memory must stay flat. Reports the resident set after races 1, 10 and 100.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
#include "race/game_mgr.h"

namespace {
using namespace apex;

// Kilobytes from /proc/self/status ("VmRSS" now, "VmHWM" the peak so far).
double StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    // The key must open the line and be followed by its colon. std::stod skips the padding and
    // stops at the unit, so "VmRSS:   5120 kB" gives 5120.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
    // An unreadable file or an absent key ends up here, so the counter shows 0 and the run goes
    // on.
    return 0;
}

void BM_HundredRaces(benchmark::State& state) {
    Log::SetStderr(false);
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
    SceneLoader::Install();
    const std::string profile = (std::filesystem::temp_directory_path() / "apex-race-soak").string();
    std::filesystem::create_directories(profile);
    test::InstallDesktopServices(profile);
    SceneManager::LoadSceneNow("Garage");
    GameMgr::autopilot = true;
    // Seeded once for the whole run, not before each race as the full-race benchmark does.
    Random::Seed(9);
    const size_t levels = MapManager::Instance->mapList.size();
    int unfinished = 0;
    for (auto _ : state) {
        for (int race = 1; race <= 100; ++race) {
            // Races count from 1, levels from 0: with 12 levels race 12 takes index 11 and race 13
            // wraps to 0. The list must not be empty, since the remainder by zero is undefined.
            Map* m = MapManager::Instance->mapList[static_cast<size_t>(race - 1) % levels].get();
            MapManager::Instance->currentMap = m;
            SceneManager::LoadSceneNow(std::to_string(m->sceneId));
            GameLoop::Step(1.f / 45.f);
            GameLoop::Step(1.f / 45.f);
            GameControll* gc = GameMgr::Instance->gameControll.get();
            // The 900-second limit below is measured from here in game time, so a slow machine
            // does not cut a race short.
            const float t0 = Time::time();
            while (gc && !gc->over && Time::time() - t0 < 900.f) GameLoop::Step(1.f / 45.f);
            // A missing controller or a race stopped by the limit is only counted, and the next
            // race still runs.
            if (!gc || !gc->over) ++unfinished;
            if (race == 1 || race == 10 || race == 100) {
                // Sampled before the next load, with this race's scene still current; 204800 kB
                // reports as 200.
                state.counters["rss_MB_race" + std::to_string(race)] = StatusKb("VmRSS") / 1024.0;
                state.counters["peak_MB_race" + std::to_string(race)] = StatusKb("VmHWM") / 1024.0;
            }
        }
    }
    state.counters["unfinished"] = unfinished;
    GameLoop::Reset();
    test::RemoveDesktopServices();
    GameContext::ShutdownManagers();
    GameLoop::Reset();
    Prefabs::Clear();
}
// One iteration already holds all hundred races; a second would overwrite the counters with
// figures from a process that is no longer fresh.
BENCHMARK(BM_HundredRaces)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
