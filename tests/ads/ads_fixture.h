#pragma once
// A live scene with the persistent ads object over the real local SDKs, fast settings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "ads/ad_network_bridge.h"
#include "ads/ads_control.h"
#include "ads/ads_settings.h"
#include "ads/event_record.h"
#include "platform/app/game_loop.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/sdk/local_sdks.h"
#include "platform/sdk/main_thread.h"
#include "platform/sdk/video_stand_in.h"

namespace apex::testing {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LocalSdkFixture : public ::testing::Test {
protected:
    // `overlay`: JSON laid over the shipped sdk_settings.json.
    void Boot(const std::string& overlay) {
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        AdsSettings::Reload();
        Log::SetStderr(false);
        Log::ClearRecent();
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        profile = std::filesystem::temp_directory_path() /
                  ("apex_ads_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
        SdkSettings s;
        SdkSettings::Apply(s, *Assets::ReadText("data/sdk_settings.json"), "sdk_settings.json");
        SdkSettings::Apply(s, overlay, "test overlay");
        s.analytics.deviceIdKey = s.analytics.deviceIdKey.empty() ? "sdk.analytics.deviceId" : s.analytics.deviceIdKey;
        LocalSdks::Install(s, profile.string(), false);
        SceneManager::Activate(std::make_unique<Scene>("AdsTest"));
    }
    // The persistent ads object as the first scene holds it.
    void CreateAdsObject() {
        GameObject* g = GameObject::Create("AdsControl");
        g->AddComponent<AdNetworkBridge>();
        control = g->AddComponent<AdsControl>();
        g->AddComponent<EventRecord>();
        Frame();  // Start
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
    AdNetworkBridge& bridge() { return *control->AdSdk.get(); }
    bool WaitForVideo() {
        return FramesUntil([&] { return control->HasVideo(); });
    }
    std::string AnalyticsLog() { return ReadAll((profile / "analytics.log").string()); }

    std::filesystem::path profile;
    AdsControl* control = nullptr;
};

// Loads at once, a 0.1 s video that closes itself.
inline std::string FastAdverts(const std::string& order, double fill = 1.0) {
    std::ostringstream os;
    os << R"({"advert": {"loadDelaySeconds": [0, 0], "fillRate": )" << fill << R"(, "rewardNotices": ")" << order
       << R"(", "videoSeconds": 0.1, "skipAfterSeconds": 0, "closeWhenDone": true}, "consent": {"answerDelaySeconds": 0}})";
    return os.str();
}

}  // namespace apex::testing
