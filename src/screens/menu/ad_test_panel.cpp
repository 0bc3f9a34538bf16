/*
 * Lets a developer load and show each advert kind by hand and read the SDK's log lines on screen.
 * Start asks Wanted whether the panel belongs in this run, then ties the buttons by position to
 * Load and ShowAd. Both look the bridge up on each press and do nothing while there is none.
 * Update rebuilds the notice text from the log while the panel is open.
 */
#include "screens/menu/ad_test_panel.h"

#include <string>

#include "ads/ad_network_bridge.h"
#include "ads/ads_control.h"
#include "ads/ads_settings.h"
#include "core/game_context.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/sdk/sdk_services.h"

namespace apex {

namespace {
AdNetworkBridge* Bridge() {
    AdsControl* ads = AdsControl::Instance;
    return ads ? ads->AdSdk.get() : nullptr;
}
constexpr std::string_view kSdkPrefix = "CorvaneSdk:";
}  // namespace

// The test-build flag wins outright. Otherwise DebugMode is read from the Android holder class; a
// value that is not a bool, or a std::exception on the way, ends in false.
bool AdTestPanel::Wanted() {
    if (GameContext::testBuild()) return true;
    try {
        auto holder = Sdk::Android().New(AdsSettings::Get().adConfigHolderClass, {});
        const AndroidValue v = holder->Get("DebugMode");
        if (const bool* b = std::get_if<bool>(&v)) return *b;
    } catch (const std::exception&) {
        // No configuration to read: not a test build.
    }
    return false;
}

void AdTestPanel::Start() {
    if (!Wanted()) {
        gameObject()->SetActive(false);
        return;
    }
    // The panel starts closed and the toggle button opens it, so Update skips the log scan until
    // then.
    if (GameObject* p = panel.get()) p->SetActive(false);
    if (Button* t = btnToggle.get())
        t->onClick.AddListener([this] {
            if (GameObject* p = panel.get()) p->SetActive(!p->activeSelf());
        });
    // The button's position is the Kind passed on, so the list must follow the enum's order.
    // Buttons beyond kKinds stay unwired, and k is captured by value because the loop variable
    // changes.
    for (size_t k = 0; k < btnLoad.size() && k < kKinds; ++k)
        if (Button* b = btnLoad[k].get()) b->onClick.AddListener([this, k] { Load(static_cast<int>(k)); });
    for (size_t k = 0; k < btnShow.size() && k < kKinds; ++k)
        if (Button* b = btnShow[k].get()) b->onClick.AddListener([this, k] { ShowAd(static_cast<int>(k)); });
}

void AdTestPanel::Load(int kind) {
    AdNetworkBridge* b = Bridge();
    if (!b) return;
    switch (kind) {
        case Reward:
            b->LoadExpressRewardAd();
            break;
        case FullScreen:
            b->LoadExpressFullScreenVideoAd();
            break;
        case Interstitial:
            b->LoadExpressInterstitialAd();
            break;
        case Banner:
            b->LoadExpressBannerAd();
            break;
        case Feed:
            b->LoadExpressFeedAd();
            break;
        default:
            break;
    }
}

void AdTestPanel::ShowAd(int kind) {
    AdNetworkBridge* b = Bridge();
    if (!b) return;
    switch (kind) {
        case Reward:
            b->ShowExpressRewardAd([] { Log::Info("advert test: reward paid"); });
            break;
        case FullScreen:
            b->ShowExpressFullScreenVideoAd();
            break;
        case Interstitial:
            b->ShowExpressInterstitialAd();
            break;
        case Banner:
            b->ShowExpressBannerAd();
            break;
        case Feed:
            b->ShowExpressFeedAd();
            break;
        default:
            break;
    }
}

void AdTestPanel::Update() {
    // The log keeps a bounded window of recent lines; list the SDK's among the newest a few
    // times a second.
    if (Time::frameCount() % 10 != 0) return;
    Text* t = txtNotices.get();
    GameObject* p = panel.get();
    if (!t || !p || !p->activeSelf()) return;
    // The scan runs from the newest line back and stops at kNoticeLines matches: of 20 SDK lines
    // the latest 12 are kept. The second loop reverses them, putting the newest at the bottom.
    const auto& recent = Log::Recent();
    std::vector<std::string> lines;
    for (auto it = recent.rbegin(); it != recent.rend() && static_cast<int>(lines.size()) < kNoticeLines; ++it) {
        const auto at = it->find(kSdkPrefix);
        if (at != std::string::npos) lines.push_back(it->substr(at + kSdkPrefix.size()));
    }
    std::string text;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) text += *it + "\n";
    t->text = text;
}

}  // namespace apex
