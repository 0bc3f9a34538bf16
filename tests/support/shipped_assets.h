#pragma once
// Tests over the content that ships: the real asset folder, a fresh engine, quiet logs.
#include <gtest/gtest.h>

#include <string>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"

namespace apex::test {

class ShippedAssets : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Log::SetStderr(false);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        SceneLoader::Install();
    }
    void TearDown() override {
        GameLoop::Reset();
        Assets::SetRoot(previousRoot_);
        Log::SetStderr(true);
    }

private:
    std::string previousRoot_;
};

}  // namespace apex::test
