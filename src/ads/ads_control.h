#pragma once
// Gates every rewarded-video request (a video must be loaded; a per-process limit on paid-out
// videos), logs it as an analytics event and asks the wrapper to show it.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace apex {

class AdNetworkBridge;

class AdsControl : public Component {
    APEX_COMPONENT(AdsControl)
public:
    static inline AdsControl* Instance = nullptr;

    Ref<AdNetworkBridge> AdSdk;
    bool debugMode = false;
    bool BannerFlag = false;
    bool FeedFlag = false;
    bool videoCheckFlag = false;
    float videoCheckGap = 0.5f;
    float videoCheckTimeCount = 0;
    std::function<void(bool isShow)> VideoLoadingDisplayEvent;
    bool hasVideo = false;
    int watchVideoTime = 0;
    int watchVideoTimeLimit = 15000;
    // Settings kept here but never handed to the SDK.
    std::string storePackageName;
    std::string appKey;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool HasVideo();
    void WatchVideo(const std::string& name, std::function<void()> action);
    void VideoCheckEnter();
    void VideoCheckUpdate();
    void VideoCheckClose();
    void ShowBanner();
    void HideBanner();
    void ShowFeed();
    void HideFeed();
    void ShowInterstitial(float probability = 1.0f) { (void)probability; }
    void ShowPage(float probability = 1.0f) { (void)probability; }
    void LoadBanner() {}
    void VideoShow(const std::string& name, int sceneId) { (void)name, (void)sceneId; }
    void PhoneShock(int durationMs) { (void)durationMs; }
    bool HasInterstitial() const { return false; }
    bool HasPage() const { return true; }
    void ClearGameEvent() { gameEvent_ = nullptr; }

private:
    std::function<void()> gameEvent_;  // optional pre-video hook; nothing sets it yet
};

}  // namespace apex
