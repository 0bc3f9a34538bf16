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
#include "support/sdk_fixture.h"

namespace apex::test {

class LocalSdkFixture : public SdkFixture {
protected:
    // `overlay`: JSON laid over the shipped sdk_settings.json.
    void Boot(const std::string& overlay) {
        AdsSettings::Reload();
        SdkFixture::Boot(overlay);
    }
    // The persistent ads object as the first scene holds it.
    void CreateAdsObject() {
        GameObject* g = GameObject::Create("AdsControl");
        g->AddComponent<AdNetworkBridge>();
        control = g->AddComponent<AdsControl>();
        g->AddComponent<EventRecord>();
        Frame();  // Start
    }
    AdNetworkBridge& bridge() { return *control->AdSdk.get(); }
    bool WaitForVideo() {
        return FramesUntil([&] { return control->HasVideo(); });
    }
    std::string AnalyticsLog() { return ReadAll((profile / "analytics.log").string()); }

    AdsControl* control = nullptr;
};
// Loads at once, a 0.1 s video that closes itself.
inline std::string FastAdverts(const std::string& order, double fill = 1.0) {
    std::ostringstream os;
    os << R"({"advert": {"loadDelaySeconds": [0, 0], "fillRate": )" << fill << R"(, "rewardNotices": ")" << order
       << R"(", "videoSeconds": 0.1, "skipAfterSeconds": 0, "closeWhenDone": true}, "consent": {"answerDelaySeconds": 0}})";
    return os.str();
}

}  // namespace apex::test
