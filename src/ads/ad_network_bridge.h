#pragma once
// The game's wrapper over the advertising SDK: preloads one advert of each kind, shows on
// request, reloads after use and logs every notice. Notices are moved to the main thread before
// they touch anything; a rewarded video pays its callback at most once per showing.
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/sdk/advert_sdk.h"
#include "platform/sdk/sdk_services.h"

namespace apex {

class AdNetworkBridge : public Component {
    APEX_COMPONENT(AdNetworkBridge)
public:
    // Express advert types as every listener tells them apart.
    static constexpr int kFeed = 0, kBanner = 1, kInterstitial = 2;

    std::string RewardAdID, BannerID, IntersititiaID, FullScreenID, SplashID, FeedId;

    std::shared_ptr<RewardVideoAd> rewardAd;
    std::shared_ptr<FullScreenVideoAd> fullScreenVideoAd;
    std::shared_ptr<ExpressAd> mExpressBannerAd, mExpressFeedad, mExpressInterstitialAd;
    std::shared_ptr<AndroidObject> activity;
    std::function<void()> RewardAdCallBack;

    void Fields(FieldVisitor& v) override;
    void Start() override;

    void LoadAllAds();
    void LoadExpressRewardAd();
    void LoadExpressInterstitialAd();
    void LoadExpressFullScreenVideoAd();
    void LoadExpressFeedAd();
    void LoadExpressBannerAd();

    bool HaveExpressRewardAd();
    bool HaveExpressFullScreen();
    bool HaveExpressBanner();
    bool HaveExpressFeed();
    bool HaveExpressInterstitialAd();

    void ShowExpressRewardAd(std::function<void()> rewardAction);
    void ShowExpressFullScreenVideoAd();
    void ShowExpressBannerAd();
    void HideExpressBannerAd();
    void ShowExpressFeedAd();
    void HideExpressFeedAd();
    void ShowExpressInterstitialAd();
    void DisposeAd(const std::string& type);
    std::shared_ptr<AndroidObject> GetActivity();

    // "CorvaneSdk:" then each part followed by a blank, as one engine log line.
    template <class... A>
    static void SdkLog(const A&... parts) {
        WriteSdkLine(((LogPart(parts)) + ...));
    }

    // Notice reactions; the listeners call these on the main thread.
    void OnRewardLoaded(std::shared_ptr<RewardVideoAd> ad);
    void PayReward(uint64_t showing);
    void OnRewardClosed(uint64_t showing);
    void OnFullScreenLoaded(std::shared_ptr<FullScreenVideoAd> ad);
    void OnExpressLoaded(int type, const std::vector<std::shared_ptr<ExpressAd>>& ads);
    void OnExpressClosed(int type);
    void OnDislikeSelected(int type);

private:
    template <class T>
    static std::string LogPart(const T& v);
    static void WriteSdkLine(const std::string& parts);
    AdNative& Native();
    void AttachExpressListeners(const std::shared_ptr<ExpressAd>& ad, int type);

    std::shared_ptr<AdNative> native_;
    uint64_t rewardLoads_ = 0;    // numbers each loaded rewarded video
    uint64_t rewardLoaded_ = 0;   // number of the video in `rewardAd`
    uint64_t rewardShowing_ = 0;  // number of the video whose reward is pending
};

std::string SdkFlag(bool b);  // "True" / "False"

template <class T>
std::string AdNetworkBridge::LogPart(const T& v) {
    std::ostringstream os;
    os << v << ' ';
    return os.str();
}

}  // namespace apex
