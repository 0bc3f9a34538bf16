// Cost of one write-through to the preferences file, and of booting the data layer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/game_data.h"
#include "core/player_manager.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"

namespace apex {
namespace {
namespace fs = std::filesystem;

// mkdtemp overwrites the six X characters in place, so the returned string is the name of the
// directory it created. Each call gets a new one, and no benchmark starts from another's store.
std::string TempDir() {
    std::string t = (fs::temp_directory_path() / "apex-bench-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return t;
}

void BM_SetIntWriteThrough(benchmark::State& state) {
    const std::string dir = TempDir();
    auto prefs = SqlitePrefs::Open(dir + "/prefs.sqlite");
    int32_t v = 0;
    // Counting up makes each write a changed value, never a repeat of the stored one.
    for (auto _ : state) prefs->SetInt("STR_COINS", ++v);
    // The store is let go before the directory holding its file is deleted.
    prefs.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_SetIntWriteThrough);

void BM_SaveCheckpoint(benchmark::State& state) {
    const std::string dir = TempDir();
    auto prefs = SqlitePrefs::Open(dir + "/prefs.sqlite");
    int32_t v = 0;
    // Each pass is a SetInt and a Save; set against BM_SetIntWriteThrough, the difference shows
    // what Save adds.
    for (auto _ : state) {
        prefs->SetInt("C.active1", ++v);
        prefs->Save();
    }
    prefs.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveCheckpoint);

// Open the store, load every sheet, build the profile; with range(0) = 1 also the cars and maps.
void BM_BootDataLayer(benchmark::State& state) {
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    const bool withProgression = state.range(0) != 0;
    std::vector<GameObject*> templates;
    // Fetched before the timed loop, so loading the car prefabs is not part of the boot time.
    if (withProgression)
        for (const char* n : {"Sparrow", "Falcon", "Viper", "Stinger", "Phantom", "Tempest", "Vortex", "Apex"})
            templates.push_back(Prefabs::Get(std::string("Car_") + n));
    const std::string dir = TempDir();
    {
        // A profile that has been played: the second and later starts are the common case.
        PlatformPrefs::SetInstance(SqlitePrefs::Open(dir + "/prefs.sqlite"));
        GameDataGet d;
        PlayerManager p;
        // With argument 0 no templates were loaded; one car stands in, so the first start still
        // builds cars and maps into the profile.
        CarManager c(templates.empty() ? std::vector<GameObject*>{Prefabs::Get("Car_Sparrow")} : templates);
        MapManager m;
        PlatformPrefs::SetInstance(nullptr);
    }
    for (auto _ : state) {
        // Every pass reopens the file the first start left behind. The store has to be installed
        // before the managers below are constructed.
        PlatformPrefs::SetInstance(SqlitePrefs::Open(dir + "/prefs.sqlite"));
        GameDataGet d;
        PlayerManager p;
        if (withProgression) {
            CarManager c(templates);
            MapManager m;
            benchmark::DoNotOptimize(m.currentMap);
        }
        benchmark::DoNotOptimize(p.Coins());
        // Clears the store while d and p are still alive, so their destructors run with none
        // installed; c and m are already gone at the end of their own block. Work added to those
        // destructors must not count on the preferences.
        PlatformPrefs::SetInstance(nullptr);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_BootDataLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace apex
