#pragma once
// The shipped game booted in-process (garage, managers, in-memory profile), ready to race any
// level of the sheet frame by frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_env.h"
#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "progression/map_manager.h"
#include "race/game_mgr.h"
#include "race/game_play.h"
#include "support/desktop_services.h"

namespace apex::test {

class RaceWorld : public ::testing::Test {
protected:
    std::string oldRoot = Assets::Root();
    std::string profile;
    void SetUp() override {
        GameLoop::Reset();
        Log::SetStderr(false);
        Random::Seed(7);
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        SceneLoader::Install();
        profile = test::MakeTempDir("race");
        InstallDesktopServices(profile);
        SceneManager::LoadSceneNow("Garage");
        GameMgr::autopilot = false;
    }
    void TearDown() override {
        GameLoop::Reset();
        RemoveDesktopServices();
        std::filesystem::remove_all(profile);
        GameContext::ShutdownManagers();
        GameLoop::Reset();
        Prefabs::Clear();
        Assets::SetRoot(oldRoot);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        Log::SetStderr(true);
        GameMgr::autopilot = false;
    }
    Map& Level(int id) { return *MapManager::Instance->mapList.at(static_cast<size_t>(id)); }
    // Loads the level's scene; the race is built on the first frame and its intro runs to the
    // start signal.
    void Enter(int id) {
        MapManager::Instance->currentMap = &Level(id);
        SceneManager::LoadSceneNow(std::to_string(Level(id).sceneId));
        Frames(2);
        ASSERT_TRUE(
            RunUntil([] { return GameMgr::Instance->gameControll && GameMgr::Instance->gameControll->start; }, 20))
            << "the intro never gave the start signal";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) GameLoop::Step(1.f / 45.f);
    }
    // Runs until `done` or `seconds` of game time pass; false on time-out.
    template <class F>
    bool RunUntil(F done, float seconds) {
        const float end = Time::time() + seconds;
        while (!done()) {
            if (Time::time() > end) return false;
            GameLoop::Step(1.f / 45.f);
        }
        return true;
    }
    GameControll& Race() { return *GameMgr::Instance->gameControll; }
};

}  // namespace apex::test
