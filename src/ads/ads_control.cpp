/*
 * Stands between the game and the advert component: it limits rewarded videos, polls until one is
 * ready and tracks the banner and feed flags. A single persistent instance is claimed in Awake,
 * and Start then finds the AdNetworkBridge on the same object. WatchVideo wraps the caller's
 * action so that a payout also raises the count checked by the next request.
 */
#include "ads/ads_control.h"

#include "ads/ad_network_bridge.h"
#include "ads/ads_settings.h"
#include "ads/app_manager.h"
#include "ads/event_record.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/sdk/sdk_services.h"
#include "ui/message_window.h"

namespace apex {

void AdsControl::Fields(FieldVisitor& v) {
    v("debugMode", debugMode);
    v("BannerFlag", BannerFlag);
    v("FeedFlag", FeedFlag);
    v("videoCheckFlag", videoCheckFlag);
    v("videoCheckGap", videoCheckGap);
    v("hasVideo", hasVideo);
    v("watchVideoTime", watchVideoTime);
    v("watchVideoTimeLimit", watchVideoTimeLimit);
}

void AdsControl::Awake() {
    // A later copy removes itself before touching the shared package name or toast handler.
    if (Instance && Instance != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    SceneManager::DontDestroyOnLoad(gameObject());
    const AdsSettings& s = AdsSettings::Get();
    storePackageName = s.adsControlStorePackageName;
    appKey = s.adsControlAppKey;
    AppManager::SetPackage(s.packageName);
    // The desktop's share action shows what it copied as a toast.
    Sdk::SetToastHandler([](const std::string& text) {
        // Looked up at each toast, so the window may come and go; without one the text is logged.
        if (MessageWindow::Instance)
            MessageWindow::Instance->ShowMessageTusi(text);
        else
            Log::Info("toast: ", text);
    });
}

void AdsControl::Start() {
    if (Instance != this) return;
    AdSdk = gameObject()->GetComponent<AdNetworkBridge>();
}

void AdsControl::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the live instance.
    if (Instance == this) Instance = nullptr;
}

void AdsControl::Update() { VideoCheckUpdate(); }

// Asking also starts a load when no video is held. A missing bridge or an exception counts as no
// video.
bool AdsControl::HasVideo() {
    try {
        AdNetworkBridge* sdk = AdSdk.get();
        hasVideo = sdk && sdk->HaveExpressRewardAd();
    } catch (const std::exception& e) {
        Log::Error("HasVideo: ", e.what());
        hasVideo = false;
    }
    return hasVideo;
}

void AdsControl::WatchVideo(const std::string& name, std::function<void()> action) {
    // The limit is tested first, so once it is reached no further load is started. With a limit of
    // 15000, a count of 14999 still passes.
    if (watchVideoTime >= watchVideoTimeLimit || !HasVideo()) return;
    if (EventRecord::Instance) EventRecord::Instance->EventRecordTD("ADClick", name);
    // The reward may run after this component is gone; the action is still called and only the
    // count is skipped.
    Ref<AdsControl> self(this);
    auto reward = [self, action = std::move(action)] {
        if (action) action();
        if (AdsControl* c = self.get()) ++c->watchVideoTime;
    };
    Log::Error("WatchVideo:", name);
    if (debugMode) {
        reward();
        return;
    }
    try {
        if (AdNetworkBridge* sdk = AdSdk.get()) sdk->ShowExpressRewardAd(std::move(reward));
    } catch (const std::exception& e) {
        Log::Error("WatchVideo: showing failed: ", e.what());
    }
}

// Reports true to the event while loading, and keeps polling until a video is ready.
void AdsControl::VideoCheckEnter() {
    const bool ready = HasVideo();
    if (VideoLoadingDisplayEvent) VideoLoadingDisplayEvent(!ready);
    videoCheckFlag = !ready;
}

void AdsControl::VideoCheckUpdate() {
    if (!videoCheckFlag) return;
    videoCheckTimeCount += Time::deltaTime();
    // With a gap of 0.5 and frames of 0.2 s, the third frame (0.6) checks again; the excess is
    // dropped.
    if (videoCheckTimeCount > videoCheckGap) {
        videoCheckTimeCount = 0;
        VideoCheckEnter();
    }
}

void AdsControl::VideoCheckClose() {
    videoCheckFlag = false;
    // VideoCheckEnter doesn't reset the timer, so it is cleared here to give the next wait a full
    // gap.
    videoCheckTimeCount = 0;
}

void AdsControl::ShowBanner() {
    Log::Error("ShowBanner:", SdkFlag(BannerFlag));
    if (BannerFlag) return;
    // Marks the banner as requested, even if it is still loading.
    BannerFlag = true;
    if (AdNetworkBridge* sdk = AdSdk.get()) sdk->ShowExpressBannerAd();
}

void AdsControl::HideBanner() {
    Log::Error("HideBanner:", SdkFlag(BannerFlag));
    BannerFlag = false;
    if (AdNetworkBridge* sdk = AdSdk.get()) sdk->HideExpressBannerAd();
}

void AdsControl::ShowFeed() {
    Log::Error("ShowFeed:", SdkFlag(FeedFlag));
    FeedFlag = true;
}

void AdsControl::HideFeed() {
    Log::Error("HideFeed:", SdkFlag(FeedFlag));
    FeedFlag = false;
}

}  // namespace apex
