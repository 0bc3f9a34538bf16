/*
 * Resets the game loop and prefabs around each test and points Assets at an empty folder of its
 * own, which TearDown deletes before restoring the earlier root.
 */
#pragma once
// Fresh engine state per test, with a throwaway asset folder for scene and prefab files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "support/scratch_dir.h"

namespace apex::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Prefabs::Clear();
        Log::SetStderr(false);
        Log::ClearRecent();
        // Must be read before SetRoot below replaces it.
        previousRoot_ = Assets::Root();
        root_ = ScratchDir("apex-test-");
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "prefabs");
        Assets::SetRoot(root_.string());
        SceneLoader::Install();
    }
    void TearDown() override {
        GameLoop::Reset();
        Prefabs::Clear();
        std::filesystem::remove_all(root_);
        Assets::SetRoot(previousRoot_);
        Log::SetStderr(true);
    }
    // The folder in `rel` must already exist, as a stream creates none; SetUp makes `scenes` and
    // `prefabs`. The temporary stream closes with the statement, so the text can be loaded
    // straight away.
    void WriteAsset(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    void Frames(int n, float dt = 1.f / 45.f) {
        for (int i = 0; i < n; ++i) GameLoop::Step(dt);
    }
    std::filesystem::path root_;
    std::string previousRoot_;
};

}  // namespace apex::test
