/*
 * Declares the contract between the game and whichever advertising SDK is installed. A caller
 * takes an AdNative from AdvertSdk, passes an AdSlot and a listener to a load method, and later
 * gets either an error or advert objects through that listener. Video adverts then take an
 * interaction listener and show themselves, while express adverts are shown and removed through
 * AdvertSdk. Listeners are shared pointers because the answers can arrive after the call that
 * registered them has returned.
 */
#pragma once
// The advertising SDK as the game sees it: rewarded video, full-screen video and native express
// adverts (banner, feed, interstitial) by ad unit identifier. Listener calls may come from any
// thread; whoever receives them moves the work to the main thread (MainThread::Post).
#include <memory>
#include <string>
#include <vector>

namespace apex {

// Used here only inside a shared_ptr parameter, so the declaration is enough and including this
// header does not pull in the Android bridge.
class AndroidObject;

enum class AdOrientation { Horizontal, Vertical };

// One load request.
struct AdSlot {
    std::string codeId;
    bool supportDeepLink = false;
    int imageWidth = 0, imageHeight = 0;        // accepted image size
    // The local SDK does no layout and hands these same numbers back in OnAdViewRenderSucc.
    float expressWidth = 0, expressHeight = 0;  // express view size
    // Adverts wanted from one express load; the local SDK reads 0 or less as 1, and its video
    // loads deliver a single advert whatever this says.
    int adCount = 1;
    // The local SDK returns this name and the amount below in OnRewardVerify, so a receiver can
    // grant from the notice without keeping the slot.
    std::string rewardName;
    int rewardAmount = 0;
    std::string userId;
    std::string mediaExtra;
    AdOrientation orientation = AdOrientation::Horizontal;
};

class AppDownloadListener {
public:
    virtual ~AppDownloadListener() = default;
    // The one callback here with an empty body, so a listener may leave it out; the others have to
    // be overridden.
    virtual void OnIdle() {}
    virtual void OnDownloadActive(long total, long current, const std::string& file, const std::string& app) = 0;
    virtual void OnDownloadPaused(long total, long current, const std::string& file, const std::string& app) = 0;
    virtual void OnDownloadFailed(long total, long current, const std::string& file, const std::string& app) = 0;
    virtual void OnDownloadFinished(long total, const std::string& file, const std::string& app) = 0;
    virtual void OnInstalled(const std::string& file, const std::string& app) = 0;
};

// The reward and the close have no fixed order: the local SDK can be set to verify before the
// close, after it, or twice. A receiver that pays out has to cope with all three.
class RewardAdInteractionListener {
public:
    virtual ~RewardAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnVideoError() = 0;
    virtual void OnRewardVerify(bool verified, int amount, const std::string& name) = 0;
};

// Set the interaction listener before showing: the local advert ignores a show without one, and
// any show after Dispose.
class RewardVideoAd {
public:
    virtual ~RewardVideoAd() = default;
    virtual void SetRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l) = 0;
    virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> l) = 0;
    virtual void ShowRewardVideoAd() = 0;  // main thread
    virtual void Dispose() = 0;
};

// A load ends in OnError or in OnRewardVideoAdLoad; the local SDK calls OnRewardVideoCached right
// after the latter.
class RewardVideoAdListener {
public:
    virtual ~RewardVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    virtual void OnRewardVideoCached() = 0;
};

class FullScreenAdInteractionListener {
public:
    virtual ~FullScreenAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnVideoError() = 0;
    virtual void OnSkippedVideo() = 0;
};

class FullScreenVideoAd {
public:
    virtual ~FullScreenVideoAd() = default;
    virtual void SetFullScreenVideoAdInteractionListener(std::shared_ptr<FullScreenAdInteractionListener> l) = 0;
    virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> l) = 0;
    virtual void ShowFullScreenVideoAd() = 0;  // main thread
    virtual void Dispose() = 0;
};

class FullScreenVideoAdListener {
public:
    virtual ~FullScreenVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) = 0;
    virtual void OnFullScreenVideoCached() = 0;
};

class ExpressAdInteractionListener {
public:
    virtual ~ExpressAdInteractionListener() = default;
    virtual void OnAdClicked() = 0;
    virtual void OnAdShow() = 0;
    virtual void OnAdViewRenderError(int code, const std::string& message) = 0;
    virtual void OnAdViewRenderSucc(float width, float height) = 0;
    virtual void OnAdClose() = 0;
};

class DislikeInteractionListener {
public:
    virtual ~DislikeInteractionListener() = default;
    virtual void OnCancel() = 0;
    virtual void OnRefuse() = 0;
    virtual void OnSelected(int index, const std::string& reason) = 0;
};

// Has no show or dispose of its own: pass it to ShowExpressAd and DestroyExpressAd of the SDK that
// made it, since the local one ignores foreign objects.
class ExpressAd {
public:
    virtual ~ExpressAd() = default;
    virtual void SetSlideIntervalTime(int milliseconds) = 0;  // banner carousel
    virtual void SetExpressInteractionListener(std::shared_ptr<ExpressAdInteractionListener> l) = 0;
    virtual void SetDislikeCallback(std::shared_ptr<DislikeInteractionListener> l) = 0;
    virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> l) = 0;
};

class NativeExpressAdListener {
public:
    virtual ~NativeExpressAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnExpressAdLoad(std::vector<std::shared_ptr<ExpressAd>> ads) = 0;
};

// The loader handle.
class AdNative {
public:
    virtual ~AdNative() = default;
    virtual void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoAdListener> l) = 0;
    virtual void LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<FullScreenVideoAdListener> l) = 0;
    virtual void LoadExpressBannerAd(const AdSlot& slot, std::shared_ptr<NativeExpressAdListener> l) = 0;
    virtual void LoadNativeExpressAd(const AdSlot& slot, std::shared_ptr<NativeExpressAdListener> l) = 0;  // feed
    virtual void LoadExpressInterstitialAd(const AdSlot& slot, std::shared_ptr<NativeExpressAdListener> l) = 0;
};

class AdvertSdk {
public:
    virtual ~AdvertSdk() = default;
    virtual std::shared_ptr<AdNative> CreateAdNative() = 0;
    // The SDK's Android-side advert manager: puts an express advert on the activity, or removes it.
    virtual void ShowExpressAd(const std::shared_ptr<AndroidObject>& activity,
                               const std::shared_ptr<ExpressAd>& ad) = 0;
    virtual void DestroyExpressAd(const std::shared_ptr<ExpressAd>& ad) = 0;
};

}  // namespace apex
