/*
 * Simulates an advertising SDK inside the process. A load counts the request, draws on the calling
 * thread whether inventory is found and how long the answer takes, then leaves the answer to the
 * SDK's worker. Showing a video hands a set of events to the SDK's one VideoStandIn, and each
 * event is passed on to the worker, which is where listeners are called. Adverts and loader
 * handles hold the SDK weakly, so keeping one does not keep the SDK alive; with it gone, loads and
 * video shows return without calling anyone.
 */
#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/sdk/local_sdks.h"
#include "platform/sdk/video_stand_in.h"

namespace apex {
namespace {
// Sent through OnError by reward, full-screen and express loads alike when the fill draw fails.
constexpr int kNoFillCode = 20001;
constexpr const char* kNoFillMessage = "no ad to fill";

// Notice order follows the rewardNotices setting. For a video watched to its end, RewardThenClose
// gives show, complete, verify, close; RewardTwice repeats the verify; RewardAfterClose gives
// show, complete, close, verify. ErrorThenClose adds a video error after the show and never
// verifies.
class LocalRewardVideoAd : public RewardVideoAd, public std::enable_shared_from_this<LocalRewardVideoAd> {
public:
    LocalRewardVideoAd(std::weak_ptr<LocalAdvertSdk> sdk, AdSlot slot) : sdk_(std::move(sdk)), slot_(std::move(slot)) {}
    void SetRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l) override {
        listener_ = std::move(l);
    }
    void SetDownloadListener(std::shared_ptr<AppDownloadListener> l) override { download_ = std::move(l); }
    void Dispose() override { disposed_ = true; }

    void ShowRewardVideoAd() override {
        auto sdk = sdk_.lock();
        if (!sdk || disposed_ || !listener_) return;
        // These are copied so the events do not depend on the advert object, and so a listener or
        // setting changed while the video runs does not alter this showing.
        auto l = listener_;
        const RewardNoticeOrder order = sdk->settings().rewardNotices;
        const int amount = slot_.rewardAmount;
        const std::string name = slot_.rewardName;
        SdkWorker& w = sdk->worker();
        VideoStandIn::Events ev;
        ev.ended = [&w, l, order, amount, name] {
            w.Now([l, order, amount, name] {
                l->OnVideoComplete();
                if (order == RewardNoticeOrder::RewardThenClose || order == RewardNoticeOrder::RewardTwice)
                    l->OnRewardVerify(true, amount, name);
                if (order == RewardNoticeOrder::RewardTwice) l->OnRewardVerify(true, amount, name);
            });
        };
        ev.closed = [&w, l, order, amount, name](bool ended) {
            w.Now([l, order, amount, name, ended] {
                l->OnAdClose();
                if (order == RewardNoticeOrder::RewardAfterClose && ended) l->OnRewardVerify(true, amount, name);
            });
        };
        if (!sdk->standIn()->Play(std::move(ev))) {
            Log::Warn("local advert SDK: a video is already on screen; this show request is ignored");
            return;
        }
        // Posted only once Play has accepted the video, so a refused show sends no OnAdShow.
        w.Now([l, order] {
            l->OnAdShow();
            if (order == RewardNoticeOrder::ErrorThenClose) l->OnVideoError();
        });
    }

private:
    std::weak_ptr<LocalAdvertSdk> sdk_;
    AdSlot slot_;
    std::shared_ptr<RewardAdInteractionListener> listener_;
    std::shared_ptr<AppDownloadListener> download_;
    bool disposed_ = false;
};

class LocalFullScreenVideoAd : public FullScreenVideoAd {
public:
    explicit LocalFullScreenVideoAd(std::weak_ptr<LocalAdvertSdk> sdk) : sdk_(std::move(sdk)) {}
    void SetFullScreenVideoAdInteractionListener(std::shared_ptr<FullScreenAdInteractionListener> l) override {
        listener_ = std::move(l);
    }
    void SetDownloadListener(std::shared_ptr<AppDownloadListener> l) override { download_ = std::move(l); }
    void Dispose() override { disposed_ = true; }
    void ShowFullScreenVideoAd() override {
        auto sdk = sdk_.lock();
        if (!sdk || disposed_ || !listener_) return;
        auto l = listener_;
        SdkWorker& w = sdk->worker();
        VideoStandIn::Events ev;
        ev.ended = [&w, l] { w.Now([l] { l->OnVideoComplete(); }); };
        ev.closed = [&w, l](bool ended) {
            w.Now([l, ended] {
                // An early close reports the skip first, then the close; a video that ran out
                // reports its completion from the ended event instead.
                if (!ended) l->OnSkippedVideo();
                l->OnAdClose();
            });
        };
        if (!sdk->standIn()->Play(std::move(ev))) {
            Log::Warn("local advert SDK: a video is already on screen; this show request is ignored");
            return;
        }
        w.Now([l] { l->OnAdShow(); });
    }

private:
    std::weak_ptr<LocalAdvertSdk> sdk_;
    std::shared_ptr<FullScreenAdInteractionListener> listener_;
    std::shared_ptr<AppDownloadListener> download_;
    bool disposed_ = false;
};

class LocalExpressAd : public ExpressAd {
public:
    explicit LocalExpressAd(AdSlot slot) : slot(std::move(slot)) {}
    void SetSlideIntervalTime(int ms) override { slideInterval = ms; }
    void SetExpressInteractionListener(std::shared_ptr<ExpressAdInteractionListener> l) override {
        interaction = std::move(l);
    }
    void SetDislikeCallback(std::shared_ptr<DislikeInteractionListener> l) override { dislike = std::move(l); }
    void SetDownloadListener(std::shared_ptr<AppDownloadListener> l) override { download = std::move(l); }
    AdSlot slot;
    int slideInterval = 0;
    bool destroyed = false;
    std::shared_ptr<ExpressAdInteractionListener> interaction;
    std::shared_ptr<DislikeInteractionListener> dislike;
    std::shared_ptr<AppDownloadListener> download;
};

class LocalAdNative : public AdNative {
public:
    explicit LocalAdNative(std::weak_ptr<LocalAdvertSdk> sdk) : sdk_(std::move(sdk)) {}

    void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoAdListener> l) override {
        auto sdk = Begin("reward", slot);
        if (!sdk) return;
        // Both draws happen here and not in the lambda, so the worker receives settled values and
        // does not touch the random stream.
        const bool fill = sdk->DrawFill();
        auto ad = std::make_shared<LocalRewardVideoAd>(sdk_, slot);
        sdk->worker().After(sdk->DrawDelay(), [l, ad, fill] {
            if (!fill) return l->OnError(kNoFillCode, kNoFillMessage);
            l->OnRewardVideoAdLoad(ad);
            l->OnRewardVideoCached();
        });
    }
    void LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<FullScreenVideoAdListener> l) override {
        auto sdk = Begin("fullscreen", slot);
        if (!sdk) return;
        const bool fill = sdk->DrawFill();
        auto ad = std::make_shared<LocalFullScreenVideoAd>(sdk_);
        sdk->worker().After(sdk->DrawDelay(), [l, ad, fill] {
            if (!fill) return l->OnError(kNoFillCode, kNoFillMessage);
            l->OnFullScreenVideoAdLoad(ad);
            l->OnFullScreenVideoCached();
        });
    }
    void LoadExpressBannerAd(const AdSlot& slot, std::shared_ptr<NativeExpressAdListener> l) override {
        Express("banner", slot, std::move(l));
    }
    void LoadNativeExpressAd(const AdSlot& slot, std::shared_ptr<NativeExpressAdListener> l) override {
        Express("feed", slot, std::move(l));
    }
    void LoadExpressInterstitialAd(const AdSlot& slot, std::shared_ptr<NativeExpressAdListener> l) override {
        Express("interstitial", slot, std::move(l));
    }

private:
    std::shared_ptr<LocalAdvertSdk> Begin(const char* kind, const AdSlot& slot) {
        auto sdk = sdk_.lock();
        // Counted before the fill draw, so loads that end in OnError are included. A null result
        // tells the caller the SDK is gone and the load ends unanswered.
        if (sdk) sdk->CountLoad(kind, slot);
        return sdk;
    }
    void Express(const char* kind, const AdSlot& slot, std::shared_ptr<NativeExpressAdListener> l) {
        auto sdk = Begin(kind, slot);
        if (!sdk) return;
        const bool fill = sdk->DrawFill();
        std::vector<std::shared_ptr<ExpressAd>> ads;
        // An adCount of 0 or -2 still yields one advert and 3 yields three, each with its own copy
        // of the slot. Without a fill the list stays empty and is not delivered.
        if (fill)
            for (int i = 0; i < std::max(1, slot.adCount); ++i) ads.push_back(std::make_shared<LocalExpressAd>(slot));
        sdk->worker().After(sdk->DrawDelay(), [l, ads, fill] {
            if (!fill) return l->OnError(kNoFillCode, kNoFillMessage);
            l->OnExpressAdLoad(ads);
        });
    }
    std::weak_ptr<LocalAdvertSdk> sdk_;
};
}  // namespace

// The xor sets this random stream apart from others started from the same run seed, such as the
// one that draws the device id.
LocalAdvertSdk::LocalAdvertSdk(SdkSettings::Advert s)
    : settings_(s),
      standIn_(std::make_unique<VideoStandIn>(s.videoSeconds, s.skipAfterSeconds, s.closeWhenDone)),
      rng_(Random::seed() ^ 0xAD5EEDull) {}

// Defined here because VideoStandIn is only declared in the header, and destroying its unique_ptr
// needs the full type.
LocalAdvertSdk::~LocalAdvertSdk() = default;

// The SDK must be owned by a shared_ptr: otherwise weak_from_this yields an empty pointer and the
// handle's loads do nothing.
std::shared_ptr<AdNative> LocalAdvertSdk::CreateAdNative() { return std::make_shared<LocalAdNative>(weak_from_this()); }

void LocalAdvertSdk::ShowExpressAd(const std::shared_ptr<AndroidObject>&, const std::shared_ptr<ExpressAd>& ad) {
    // The cast gives null for a null advert or another SDK's advert, and both are ignored like a
    // destroyed one.
    auto local = std::dynamic_pointer_cast<LocalExpressAd>(ad);
    if (!local || local->destroyed) return;
    {
        std::lock_guard lock(mutex_);
        ++expressShown_;
    }
    auto l = local->interaction;
    const float w = local->slot.expressWidth, h = local->slot.expressHeight;
    // A slot asking for 600 by 90 is reported as rendered at 600 by 90. The showing has already
    // been counted, with or without a listener.
    if (l)
        worker_.Now([l, w, h] {
            l->OnAdShow();
            l->OnAdViewRenderSucc(w, h);
        });
}

void LocalAdvertSdk::DestroyExpressAd(const std::shared_ptr<ExpressAd>& ad) {
    if (auto local = std::dynamic_pointer_cast<LocalExpressAd>(ad)) local->destroyed = true;
}

// Kinds are the names the loaders pass to Begin: reward, fullscreen, banner, feed and
// interstitial. A kind not yet loaded gives 0 and adds no entry.
int LocalAdvertSdk::loadRequests(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    auto it = loads_.find(kind);
    return it == loads_.end() ? 0 : it->second;
}

AdSlot LocalAdvertSdk::lastSlot(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(kind);
    return it == slots_.end() ? AdSlot{} : it->second;
}

void LocalAdvertSdk::CountLoad(const std::string& kind, const AdSlot& slot) {
    std::lock_guard lock(mutex_);
    ++loads_[kind];
    slots_[kind] = slot;
}

bool LocalAdvertSdk::DrawFill() {
    // The two ends are certain and consume no draw. Between them, a rate of 0.3 fills on a draw of
    // 0.25 and not on 0.7.
    if (settings_.fillRate >= 1.f) return true;
    if (settings_.fillRate <= 0.f) return false;
    std::lock_guard lock(mutex_);
    return rng_.Float(0.f, 1.f) < settings_.fillRate;
}

float LocalAdvertSdk::DrawDelay() {
    // An equal or reversed range gives the minimum without a draw: a minimum of 2 with a maximum
    // of 1 gives 2.
    if (settings_.loadDelayMax <= settings_.loadDelayMin) return settings_.loadDelayMin;
    std::lock_guard lock(mutex_);
    return rng_.Float(settings_.loadDelayMin, settings_.loadDelayMax);
}

}  // namespace apex
