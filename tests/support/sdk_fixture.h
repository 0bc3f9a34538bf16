#pragma once
// The real local SDKs over the shipped settings with a test overlay, in a fresh scene and a
// throwaway profile folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/sdk/local_sdks.h"
#include "platform/sdk/main_thread.h"
#include "platform/sdk/sdk_services.h"
#include "platform/sdk/sdk_settings.h"
#include "support/scratch_dir.h"

namespace apex::test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SdkFixture : public ::testing::Test {
protected:
    // `overlay`: JSON laid over the shipped sdk_settings.json.
    void Boot(const std::string& overlay) {
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        Log::SetStderr(false);
        Log::ClearRecent();
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        profile = ScratchDir("apex_ads_");
        SdkSettings s;
        SdkSettings::Apply(s, *Assets::ReadText("data/sdk_settings.json"), "sdk_settings.json");
        SdkSettings::Apply(s, overlay, "test overlay");
        s.analytics.deviceIdKey = s.analytics.deviceIdKey.empty() ? "sdk.analytics.deviceId" : s.analytics.deviceIdKey;
        LocalSdks::Install(s, profile.string(), false);
        SceneManager::Activate(std::make_unique<Scene>("AdsTest"));
    }
    void TearDown() override {
        GameLoop::Reset();
        SceneManager::UnloadAll();
        Sdk::Reset();
        MainThread::Clear();
        Log::SetStderr(true);
        std::error_code ec;
        std::filesystem::remove_all(profile, ec);
    }
    static void Frame() { GameLoop::Step(1.f / 45.f); }
    // Steps frames until `done`, giving the SDK's worker thread time to deliver; bounded.
    static bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Lets any late notice arrive and be handled.
    static void Settle(int frames = 30) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    LocalAdvertSdk& advert() { return *LocalSdks::advert(); }

    std::filesystem::path profile;
};

}  // namespace apex::test
