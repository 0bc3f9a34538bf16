#pragma once
// Boots the game once per benchmark process, as the garage scene does, with the autopilot on; the
// game is torn down before the process's own statics go.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../tests/support/desktop_services.h"
#include "core/game_context.h"
#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "progression/map_manager.h"
#include "race/game_mgr.h"

namespace apex::bench {

inline void BootRaceGame(const char* profileName) {
    static bool booted = false;
    if (booted) return;
    booted = true;
    Log::SetStderr(false);
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
    SceneLoader::Install();
    const std::string profile = (std::filesystem::temp_directory_path() / profileName).string();
    std::filesystem::create_directories(profile);
    test::InstallDesktopServices(profile);
    SceneManager::LoadSceneNow("Garage");
    GameMgr::autopilot = true;
    std::atexit([] {
        GameLoop::Reset();
        test::RemoveDesktopServices();
        GameContext::ShutdownManagers();
        GameLoop::Reset();
        Prefabs::Clear();
    });
}

// The first level on each race scene, in the order the scenes first appear.
inline std::vector<Map*> FirstLevelPerScene() {
    std::vector<Map*> firsts;
    std::set<int> scenes;
    for (auto& m : MapManager::Instance->mapList)
        if (scenes.insert(m->sceneId).second) firsts.push_back(m.get());
    return firsts;
}

// `m` made an 8-car, 3-lap classic race against the first seven opponents of the sheets.
inline Map* EightCarRace(Map* m) {
    std::vector<AiCar> pool;
    std::set<int> seen;
    for (auto& other : MapManager::Instance->mapList)
        for (auto& a : other->aiCars)
            if (seen.insert(a.id).second) pool.push_back(a);
    pool.resize(7);
    m->aiCars = pool;
    m->lap = 3;
    m->gameMode = GameMode::Classics;
    return m;
}

}  // namespace apex::bench
