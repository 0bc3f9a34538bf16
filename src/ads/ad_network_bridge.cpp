/*
 * Loads adverts through the SDK, keeps the latest of each kind ready to show and replaces it after
 * use. A load call fills an AdSlot and passes a listener; the SDK answers through that listener,
 * which posts a closure to the main thread, where the component stores or disposes of the ad. A
 * null ad pointer means nothing is ready, and the Have and Show calls respond by starting a load.
 * Rewarded videos also carry a load number that ties a late notice to its own video. The ids must
 * be set before a slot is filled, because the slot copies them.
 */
#include "ads/ad_network_bridge.h"

#include "ads/ads_control.h"
#include "ads/ads_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/main_thread.h"

namespace apex {
namespace {
constexpr int kBannerCarouselMs = 30000;

// Runs `f` on the main thread, if the wrapper still exists by then.
template <class F>
void OnMain(const Ref<AdNetworkBridge>& ref, F f) {
    // The Ref is captured by value and resolved only when the queue runs, so a notice that
    // outlives the component is dropped. The lambda is mutable so that `f` can be called as a
    // non-const object.
    MainThread::Post([ref, f = std::move(f)]() mutable {
        if (AdNetworkBridge* b = ref.get()) f(*b);
    });
}
// The text is built in full by the caller and moved into the closure, so it depends on nothing
// that belongs to the listener.
void LogOnMain(const Ref<AdNetworkBridge>& ref, std::string text) {
    OnMain(ref, [text = std::move(text)](AdNetworkBridge&) { AdNetworkBridge::SdkLog(text); });
}

// Shared by every kind of advert. It only logs, so download progress never changes which ads are
// held.
class DownloadListener : public AppDownloadListener {
public:
    explicit DownloadListener(Ref<AdNetworkBridge> b) : b_(b) {}
    void OnDownloadActive(long, long, const std::string&, const std::string&) override {
        LogOnMain(b_, "下载中，点击下载区域暂停");
    }
    void OnDownloadPaused(long, long, const std::string&, const std::string&) override {
        LogOnMain(b_, "下载暂停，点击下载区域继续");
    }
    void OnDownloadFailed(long, long, const std::string&, const std::string&) override {
        LogOnMain(b_, "下载失败，点击下载区域重新下载");
    }
    void OnDownloadFinished(long, const std::string&, const std::string&) override {
        LogOnMain(b_, "下载完成，点击下载区域重新下载");
    }
    void OnInstalled(const std::string&, const std::string&) override { LogOnMain(b_, "安装完成，点击下载区域打开"); }

private:
    Ref<AdNetworkBridge> b_;
};

// Reports on one rewarded video. `video` is the number OnRewardLoaded gave that load, and it goes
// back with the two notices that can pay.
class RewardInteraction : public RewardAdInteractionListener {
public:
    RewardInteraction(Ref<AdNetworkBridge> b, uint64_t video) : b_(b), video_(video) {}
    void OnAdShow() override { LogOnMain(b_, "rewardVideoAd show"); }
    void OnAdVideoBarClick() override { LogOnMain(b_, "rewardVideoAd bar click"); }
    void OnVideoComplete() override { LogOnMain(b_, "rewardVideoAd complete"); }
    void OnVideoError() override { LogOnMain(b_, "rewardVideoAd error"); }
    void OnRewardVerify(bool verified, int amount, const std::string& name) override {
        // Copied to a local so the closure doesn't capture `this`; the SDK may have released the
        // listener before the main thread gets to it.
        const uint64_t video = video_;
        std::string text = "verify:" + SdkFlag(verified) + " amount:" + std::to_string(amount) + " name:" + name;
        OnMain(b_, [text, video](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog(text);
            b.PayReward(video);  // whatever the flag says
        });
    }
    // Closing also goes through PayReward. If the verify notice has already paid, the callback is
    // empty by now and only the clean-up is left.
    void OnAdClose() override {
        const uint64_t video = video_;
        OnMain(b_, [video](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog("rewardVideoAd close");
            b.OnRewardClosed(video);
        });
    }

private:
    Ref<AdNetworkBridge> b_;
    uint64_t video_;
};

// A failed load is only logged. `rewardAd` stays as it was, so the next Have or Show call that
// finds it null asks again.
class RewardLoadListener : public RewardVideoAdListener {
public:
    explicit RewardLoadListener(Ref<AdNetworkBridge> b) : b_(b) {}
    void OnError(int, const std::string& message) override { LogOnMain(b_, "OnRewardError: " + message); }
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override {
        OnMain(b_, [ad](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog("OnRewardVideoAdLoad");
            b.OnRewardLoaded(ad);
        });
    }
    void OnRewardVideoCached() override { LogOnMain(b_, "OnRewardVideoCached"); }

private:
    Ref<AdNetworkBridge> b_;
};

// Only the close notice changes state: it drops the used video, then requests its replacement.
class FullScreenInteraction : public FullScreenAdInteractionListener {
public:
    explicit FullScreenInteraction(Ref<AdNetworkBridge> b) : b_(b) {}
    void OnAdShow() override { LogOnMain(b_, "fullScreenVideoAd show"); }
    void OnAdVideoBarClick() override { LogOnMain(b_, "fullScreenVideoAd bar click"); }
    void OnVideoComplete() override { LogOnMain(b_, "fullScreenVideoAd complete"); }
    void OnVideoError() override { LogOnMain(b_, "fullScreenVideoAd OnVideoError"); }
    void OnSkippedVideo() override { LogOnMain(b_, "fullScreenVideoAd OnSkippedVideo"); }
    void OnAdClose() override {
        OnMain(b_, [](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog("fullScreenVideoAd close");
            b.DisposeAd("fullScreenVideoAd");
            b.LoadExpressFullScreenVideoAd();
        });
    }

private:
    Ref<AdNetworkBridge> b_;
};

class FullScreenLoadListener : public FullScreenVideoAdListener {
public:
    explicit FullScreenLoadListener(Ref<AdNetworkBridge> b) : b_(b) {}
    void OnError(int, const std::string& message) override { LogOnMain(b_, "OnFullScreenError: " + message); }
    void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) override {
        // Capturing the shared pointer keeps the ad alive while the closure waits in the queue.
        OnMain(b_, [ad](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog("OnFullScreenAdLoad");
            b.OnFullScreenLoaded(ad);
        });
    }
    void OnFullScreenVideoCached() override { LogOnMain(b_, "OnFullScreenVideoCached"); }

private:
    Ref<AdNetworkBridge> b_;
};

// One class serves the banner, feed and interstitial loads; `type` tells OnExpressLoaded which
// pointer to fill.
class ExpressLoadListener : public NativeExpressAdListener {
public:
    ExpressLoadListener(Ref<AdNetworkBridge> b, int type) : b_(b), type_(type) {}
    void OnError(int, const std::string& message) override { LogOnMain(b_, "onExpressAdError: " + message); }
    void OnExpressAdLoad(std::vector<std::shared_ptr<ExpressAd>> ads) override {
        const int type = type_;
        OnMain(b_, [type, ads](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog("OnExpressAdLoad");
            b.OnExpressLoaded(type, ads);
        });
    }

private:
    Ref<AdNetworkBridge> b_;
    int type_;
};

// Logs the life of a shown express ad. Only closing reaches the component, and what happens then
// depends on `type`.
class ExpressInteraction : public ExpressAdInteractionListener {
public:
    ExpressInteraction(Ref<AdNetworkBridge> b, int type) : b_(b), type_(type) {}
    void OnAdClicked() override { LogOnMain(b_, "express OnAdClicked,type:" + std::to_string(type_)); }
    void OnAdShow() override { LogOnMain(b_, "express OnAdShow,type:" + std::to_string(type_)); }
    void OnAdViewRenderError(int, const std::string&) override {
        LogOnMain(b_, "express OnAdViewRenderError,type:" + std::to_string(type_));
    }
    void OnAdViewRenderSucc(float, float) override {
        LogOnMain(b_, "express OnAdViewRenderSucc,type:" + std::to_string(type_));
    }
    void OnAdClose() override {
        const int type = type_;
        OnMain(b_, [type](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog("express OnAdClose,type:" + std::to_string(type));
            b.OnExpressClosed(type);
        });
    }

private:
    Ref<AdNetworkBridge> b_;
    int type_;
};

// Attached to banners and feeds only. Picking a reason removes the ad, while cancelling or
// refusing is just logged.
class DislikeListener : public DislikeInteractionListener {
public:
    DislikeListener(Ref<AdNetworkBridge> b, int type) : b_(b), type_(type) {}
    void OnCancel() override { LogOnMain(b_, "express dislike OnCancel"); }
    void OnRefuse() override { LogOnMain(b_, "ExpressAdDislikeCallback refuse:" + std::to_string(type_)); }
    void OnSelected(int, const std::string& reason) override {
        const int type = type_;
        OnMain(b_, [type, reason](AdNetworkBridge& b) {
            AdNetworkBridge::SdkLog("express dislike OnSelected:" + reason);
            b.OnDislikeSelected(type);
        });
    }

private:
    Ref<AdNetworkBridge> b_;
    int type_;
};

std::string ReadId(AndroidObject& holder, const char* field) {
    return AndroidString(holder.Get(field), holder.ClassName() + "." + field);
}
}  // namespace

std::string SdkFlag(bool b) { return b ? "True" : "False"; }

// Receives the parts already joined, each with its trailing blank: SdkLog("a", 1) arrives here as
// "a 1 ".
void AdNetworkBridge::WriteSdkLine(const std::string& parts) { Log::Info("CorvaneSdk:", parts); }

void AdNetworkBridge::Fields(FieldVisitor& v) {
    v("RewardAdID", RewardAdID);
    v("BannerID", BannerID);
    v("IntersititiaID", IntersititiaID);
    v("FullScreenID", FullScreenID);
    v("SplashID", SplashID);
    v("FeedId", FeedId);
}

// Replaces the ids with those held by the configured Android class, then preloads. An object
// without an AdsControl passes the duplicate check and carries on.
void AdNetworkBridge::Start() {
    // A second copy of the persistent ads object is on its way out; it must not load anything.
    if (auto* control = gameObject()->GetComponent<AdsControl>(); control && AdsControl::Instance != control) return;
    const std::string& cls = AdsSettings::Get().adConfigHolderClass;
    // The ids are assigned one by one, so if a read throws, the earlier ones keep their new
    // values. The return in the handler then skips the preload.
    try {
        auto holder = Sdk::Android().New(cls, {});
        RewardAdID = ReadId(*holder, "RewardAdID");
        BannerID = ReadId(*holder, "BannerID");
        IntersititiaID = ReadId(*holder, "IntersititiaID");
        FullScreenID = ReadId(*holder, "FullScreenID");
        SplashID = ReadId(*holder, "SplashID");
        // The holder spells this field "FeedID", while the member and its key in Fields are
        // "FeedId".
        FeedId = ReadId(*holder, "FeedID");
    } catch (const AndroidError& e) {
        Log::Error("CorvaneSdk:cannot read the advert configuration ", cls, ": ", e.what());
        return;
    }
    SdkLog(RewardAdID, BannerID, IntersititiaID, FullScreenID, SplashID, FeedId);
    LoadAllAds();
}

// Created on the first load and reused by every later one.
AdNative& AdNetworkBridge::Native() {
    if (!native_) native_ = Sdk::Advert().CreateAdNative();
    return *native_;
}

// The banner is left out because loading one also shows it: OnExpressLoaded puts a banner on
// screen as soon as it arrives.
void AdNetworkBridge::LoadAllAds() {
    LoadExpressRewardAd();
    LoadExpressInterstitialAd();
    LoadExpressFullScreenVideoAd();
    LoadExpressFeedAd();
}

// The one load that refuses while an ad is held. The check sees only an ad that has arrived, so
// two calls in quick succession can both send a request; the load numbers keep the resulting
// videos apart.
void AdNetworkBridge::LoadExpressRewardAd() {
    if (rewardAd) {
        SdkLog("广告已经加载");
        return;
    }
    AdSlot s;
    s.codeId = RewardAdID;
    s.supportDeepLink = true;
    s.imageWidth = 1920;
    s.imageHeight = 1080;
    s.rewardName = "";
    s.rewardAmount = 0;
    s.userId = "player";
    s.mediaExtra = "extra";
    s.orientation = AdOrientation::Horizontal;
    Native().LoadRewardVideoAd(s, std::make_shared<RewardLoadListener>(this));
}

void AdNetworkBridge::LoadExpressInterstitialAd() {
    AdSlot s;
    s.codeId = IntersititiaID;
    s.expressWidth = 350;
    s.expressHeight = 0;
    s.supportDeepLink = true;
    s.adCount = 1;
    s.imageWidth = 1080;
    s.imageHeight = 1920;
    Native().LoadExpressInterstitialAd(s, std::make_shared<ExpressLoadListener>(this, kInterstitial));
}

// Has no check for a held ad; whatever arrives later takes its place in OnFullScreenLoaded.
void AdNetworkBridge::LoadExpressFullScreenVideoAd() {
    AdSlot s;
    s.codeId = FullScreenID;
    s.supportDeepLink = true;
    s.imageWidth = 1920;
    s.imageHeight = 1080;
    s.orientation = AdOrientation::Horizontal;
    Native().LoadFullScreenVideoAd(s, std::make_shared<FullScreenLoadListener>(this));
}

void AdNetworkBridge::LoadExpressFeedAd() {
    AdSlot s;
    s.codeId = FeedId;
    s.expressWidth = 400;
    s.expressHeight = 120;
    s.supportDeepLink = true;
    s.imageWidth = 1080;
    s.imageHeight = 1920;
    s.orientation = AdOrientation::Horizontal;
    s.adCount = 1;
    Native().LoadNativeExpressAd(s, std::make_shared<ExpressLoadListener>(this, kFeed));
}

void AdNetworkBridge::LoadExpressBannerAd() {
    AdSlot s;
    s.codeId = BannerID;
    s.expressWidth = 400;
    s.expressHeight = 50;
    s.supportDeepLink = true;
    s.imageWidth = 1080;
    s.imageHeight = 1920;
    s.adCount = 1;
    s.orientation = AdOrientation::Horizontal;
    Native().LoadExpressBannerAd(s, std::make_shared<ExpressLoadListener>(this, kBanner));
}

// More than a query: each call that returns false also sends a load request. A caller that polls
// should space its calls, as AdsControl does with videoCheckGap.
bool AdNetworkBridge::HaveExpressRewardAd() {
    if (rewardAd) return true;
    LoadExpressRewardAd();
    return false;
}
bool AdNetworkBridge::HaveExpressFullScreen() {
    if (fullScreenVideoAd) return true;
    LoadExpressFullScreenVideoAd();
    return false;
}
// A false answer has a visible effect later, since the banner it requests is shown on arrival.
bool AdNetworkBridge::HaveExpressBanner() {
    if (mExpressBannerAd) return true;
    LoadExpressBannerAd();
    return false;
}
bool AdNetworkBridge::HaveExpressFeed() {
    if (mExpressFeedad) return true;
    LoadExpressFeedAd();
    return false;
}
bool AdNetworkBridge::HaveExpressInterstitialAd() {
    if (mExpressInterstitialAd) return true;
    LoadExpressInterstitialAd();
    return false;
}

// Without a loaded video the action is discarded, not kept for later, so the caller has to ask
// again once one is ready.
void AdNetworkBridge::ShowExpressRewardAd(std::function<void()> rewardAction) {
    if (!rewardAd) {
        LoadExpressRewardAd();
        SdkLog("请先加载RewardAd");
        return;
    }
    // The callback and the number must be in place before the video is shown, because PayReward
    // checks both when a notice arrives. Setting the callback replaces one still pending from an
    // earlier showing.
    RewardAdCallBack = std::move(rewardAction);
    rewardShowing_ = rewardLoaded_;
    rewardAd->ShowRewardVideoAd();
}

void AdNetworkBridge::ShowExpressFullScreenVideoAd() {
    if (!fullScreenVideoAd) {
        LoadExpressFullScreenVideoAd();
        SdkLog("请先加载fullScreenVideoAd");
        return;
    }
    fullScreenVideoAd->ShowFullScreenVideoAd();
}

// Called at each showing, so the ad gets fresh listeners every time. Interstitials get no dislike
// callback, and OnDislikeSelected has no branch for them.
void AdNetworkBridge::AttachExpressListeners(const std::shared_ptr<ExpressAd>& ad, int type) {
    ad->SetExpressInteractionListener(std::make_shared<ExpressInteraction>(this, type));
    if (type != kInterstitial) ad->SetDislikeCallback(std::make_shared<DislikeListener>(this, type));
    ad->SetDownloadListener(std::make_shared<DownloadListener>(this));
}

// Runs on request and again from OnExpressLoaded. A request made with no banner starts a load, and
// the arrival then calls back here with the pointer set, which completes it.
void AdNetworkBridge::ShowExpressBannerAd() {
    if (!mExpressBannerAd) {
        LoadExpressBannerAd();
        SdkLog("请先加载ExpressBanner");
        return;
    }
    mExpressBannerAd->SetSlideIntervalTime(kBannerCarouselMs);
    AttachExpressListeners(mExpressBannerAd, kBanner);
    Sdk::Advert().ShowExpressAd(GetActivity(), mExpressBannerAd);
}

void AdNetworkBridge::HideExpressBannerAd() {
    if (!mExpressBannerAd) {
        LoadExpressBannerAd();
        SdkLog("请先加载广告");
        return;
    }
    DisposeAd("mExpressBannerAd");
    LoadExpressBannerAd();
}

// Unlike the banner, a feed that arrives later isn't shown by itself; the caller must call this
// again.
void AdNetworkBridge::ShowExpressFeedAd() {
    if (!mExpressFeedad) {
        LoadExpressFeedAd();
        SdkLog("请先加载ExpressFeedad");
        return;
    }
    AttachExpressListeners(mExpressFeedad, kFeed);
    Sdk::Advert().ShowExpressAd(GetActivity(), mExpressFeedad);
}

void AdNetworkBridge::HideExpressFeedAd() {
    DisposeAd("mExpressFeedAd");
    LoadExpressFeedAd();
}

void AdNetworkBridge::ShowExpressInterstitialAd() {
    if (!mExpressInterstitialAd) {
        LoadExpressInterstitialAd();
        SdkLog("请先加载ExpressInterstitialAd");
        return;
    }
    AttachExpressListeners(mExpressInterstitialAd, kInterstitial);
    Sdk::Advert().ShowExpressAd(GetActivity(), mExpressInterstitialAd);
    // The next interstitial is requested straight away, since the close notice does nothing for
    // this type.
    LoadExpressInterstitialAd();
}

// Selects the ad by string, and an unknown key does nothing. The feed's key is "mExpressFeedAd",
// with a capital A that the member's name lacks. Calling it for an ad that isn't held is harmless.
void AdNetworkBridge::DisposeAd(const std::string& type) {
    // Takes the pointer by reference, so the reset clears the member itself and the Have calls see
    // it as missing.
    auto destroy = [](std::shared_ptr<ExpressAd>& ad) {
        if (ad) Sdk::Advert().DestroyExpressAd(ad);
        ad.reset();
    };
    if (type == "rewardAd") {
        if (rewardAd) rewardAd->Dispose();
        rewardAd.reset();
    } else if (type == "fullScreenVideoAd") {
        if (fullScreenVideoAd) fullScreenVideoAd->Dispose();
        fullScreenVideoAd.reset();
    } else if (type == "mExpressBannerAd") {
        destroy(mExpressBannerAd);
    } else if (type == "mExpressFeedAd") {
        destroy(mExpressFeedad);
    } else if (type == "mExpressInterstitialAd") {
        destroy(mExpressInterstitialAd);
    }
}

// Looks up the current activity once and returns that same object from then on.
std::shared_ptr<AndroidObject> AdNetworkBridge::GetActivity() {
    if (!activity) activity = Sdk::Android().CurrentActivity();
    return activity;
}

// Numbers start at 1, so the initial 0 in rewardLoaded_ and rewardShowing_ matches no video. The
// listeners are attached before the move, which leaves `ad` empty.
void AdNetworkBridge::OnRewardLoaded(std::shared_ptr<RewardVideoAd> ad) {
    const uint64_t number = ++rewardLoads_;
    ad->SetRewardAdInteractionListener(std::make_shared<RewardInteraction>(this, number));
    ad->SetDownloadListener(std::make_shared<DownloadListener>(this));
    rewardAd = std::move(ad);
    rewardLoaded_ = number;
}

void AdNetworkBridge::PayReward(uint64_t video) {
    // A late notice of an earlier video must not pay for the one showing now.
    if (!RewardAdCallBack || video != rewardShowing_) return;
    // The callback is taken out before it runs, so the second of the verify and close notices
    // finds nothing to pay. It also lets the reward start another showing without its new callback
    // being wiped.
    auto reward = std::move(RewardAdCallBack);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly.
    RewardAdCallBack = nullptr;
    reward();
}

// Suppose video 1 is showing when video 2 loads. Closing 1 pays, because rewardShowing_ is 1, but
// rewardLoaded_ is 2, so the fresh ad is kept and the load call below just logs that one is held.
// Had no newer video come, 1 would be disposed of first, which lets the load past its check.
void AdNetworkBridge::OnRewardClosed(uint64_t video) {
    PayReward(video);
    if (video == rewardLoaded_) DisposeAd("rewardAd");
    LoadExpressRewardAd();
}

// Listeners go on at arrival, so the show call has nothing left to set up.
void AdNetworkBridge::OnFullScreenLoaded(std::shared_ptr<FullScreenVideoAd> ad) {
    ad->SetFullScreenVideoAdInteractionListener(std::make_shared<FullScreenInteraction>(this));
    ad->SetDownloadListener(std::make_shared<DownloadListener>(this));
    fullScreenVideoAd = std::move(ad);
}

void AdNetworkBridge::OnExpressLoaded(int type, const std::vector<std::shared_ptr<ExpressAd>>& ads) {
    // An empty answer leaves the held ad alone, and front() on an empty vector would be undefined.
    if (ads.empty()) return;
    if (type == kBanner) {
        mExpressBannerAd = ads.front();
        ShowExpressBannerAd();
    } else if (type == kFeed) {
        mExpressFeedad = ads.front();
    } else if (type == kInterstitial) {
        mExpressInterstitialAd = ads.front();
    }
}

// A closed feed isn't reloaded here; the next Have, Show or Hide call for it does that.
void AdNetworkBridge::OnExpressClosed(int type) {
    if (type == kBanner) {
        DisposeAd("mExpressBannerAd");
        LoadExpressBannerAd();
    } else if (type == kFeed) {
        DisposeAd("mExpressFeedAd");
    }
}

// Treats a disliked ad just like a closed one.
void AdNetworkBridge::OnDislikeSelected(int type) {
    if (type == kBanner) {
        DisposeAd("mExpressBannerAd");
        LoadExpressBannerAd();
    } else if (type == kFeed) {
        DisposeAd("mExpressFeedAd");
    }
}

}  // namespace apex
