// The wrapper against a scripted SDK whose notices the test sends from its own thread.
#include <thread>

#include "ads/app_manager.h"
#include "ads_fixture.h"

namespace apex::test {
namespace {

// Never calls back by itself: it counts shows, remembers disposal and keeps the listener the
// wrapper set, so a test decides which notice arrives and when.
struct ScriptedVideo : RewardVideoAd {
    std::shared_ptr<RewardAdInteractionListener> listener;
    int shows = 0;
    bool disposed = false;
    void SetRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l) override { listener = l; }
    void SetDownloadListener(std::shared_ptr<AppDownloadListener>) override {}
    void ShowRewardVideoAd() override { ++shows; }
    void Dispose() override { disposed = true; }
};

struct ScriptedNative : AdNative {
    // Listeners in the order of the requests, kept so a test can answer any of them late. Index 0
    // is the wrapper's own preload.
    std::vector<std::shared_ptr<RewardVideoAdListener>> rewardLoads;
    void LoadRewardVideoAd(const AdSlot&, std::shared_ptr<RewardVideoAdListener> l) override {
        rewardLoads.push_back(l);
    }
    void LoadFullScreenVideoAd(const AdSlot&, std::shared_ptr<FullScreenVideoAdListener>) override {}
    void LoadExpressBannerAd(const AdSlot&, std::shared_ptr<NativeExpressAdListener>) override {}
    void LoadNativeExpressAd(const AdSlot&, std::shared_ptr<NativeExpressAdListener>) override {}
    void LoadExpressInterstitialAd(const AdSlot&, std::shared_ptr<NativeExpressAdListener>) override {}
};

struct ScriptedSdk : AdvertSdk {
    std::shared_ptr<ScriptedNative> native = std::make_shared<ScriptedNative>();
    std::shared_ptr<AdNative> CreateAdNative() override { return native; }
    void ShowExpressAd(const std::shared_ptr<AndroidObject>&, const std::shared_ptr<ExpressAd>&) override {}
    void DestroyExpressAd(const std::shared_ptr<ExpressAd>&) override {}
};

// Sends from another thread, as a phone SDK does, then lets one frame handle it.
template <class F>
void FromSdkThread(F f) {
    // Joining first means the notice has been sent before the frame starts, so a single Step is
    // enough to handle it.
    std::thread(f).join();
    GameLoop::Step(1.f / 45.f);
}

class BridgeNotices : public LocalSdkFixture {
protected:
    void SetUp() override {
        Boot("{}");
        // Has to come before CreateAdsObject, whose frame already sends the preload that
        // `rewardLoads` must record.
        Sdk::SetAdvert(sdk);
        CreateAdsObject();
    }
    // Answers request number `request`, counted from 0, with a new video. The frame has run by the
    // time it returns, so the wrapper has stored the video and set its listener. `at` throws when
    // no such request was made.
    std::shared_ptr<ScriptedVideo> Load(size_t request) {
        auto video = std::make_shared<ScriptedVideo>();
        auto l = sdk->native->rewardLoads.at(request);
        FromSdkThread([l, video] { l->OnRewardVideoAdLoad(video); });
        return video;
    }
    std::shared_ptr<ScriptedSdk> sdk = std::make_shared<ScriptedSdk>();
};

TEST_F(BridgeNotices, LaterLoadReplacesTheStoredVideo) {
    EXPECT_FALSE(control->HasVideo());  // a second request while the preload is out
    ASSERT_EQ(sdk->native->rewardLoads.size(), 2u);
    auto first = Load(0);
    EXPECT_EQ(bridge().rewardAd, first);
    auto second = Load(1);
    EXPECT_EQ(bridge().rewardAd, second);
    EXPECT_TRUE(control->HasVideo());
    // Still 2, because the HasVideo call above found a stored video and asked for nothing.
    EXPECT_EQ(sdk->native->rewardLoads.size(), 2u);
}

TEST_F(BridgeNotices, ALateNoticeOfAnEarlierVideoDoesNotPayTheCurrentOne) {
    auto first = Load(0);
    int paidFirst = 0, paidSecond = 0;
    AppManager::WatchVideo_Sign([&] { ++paidFirst; });
    ASSERT_EQ(first->shows, 1);
    // Kept so that the first video's notices can still be sent once the second one is current.
    auto l1 = first->listener;
    FromSdkThread([l1] { l1->OnAdClose(); });  // closed before any reward notice: pays on close
    EXPECT_EQ(paidFirst, 1);
    EXPECT_TRUE(first->disposed);
    EXPECT_FALSE(control->HasVideo());  // closed: no video until the next one lands
    // The HasVideo call above asked for a load too, so the newest request is answered instead of
    // one at a fixed index.
    auto second = Load(sdk->native->rewardLoads.size() - 1);
    AppManager::WatchVideo_gameover([&] { ++paidSecond; });
    ASSERT_EQ(second->shows, 1);
    FromSdkThread([l1] { l1->OnRewardVerify(true, 0, ""); });  // the first video's stray notice
    EXPECT_EQ(paidSecond, 0);
    auto l2 = second->listener;
    FromSdkThread([l2] { l2->OnRewardVerify(false, 0, ""); });  // pays whatever the flag says
    EXPECT_EQ(paidSecond, 1);
    EXPECT_TRUE(Log::Contains("CorvaneSdk:verify:False amount:0 name: "));
    FromSdkThread([l2] { l2->OnAdClose(); });
    EXPECT_EQ(paidFirst, 1);
    EXPECT_EQ(paidSecond, 1);
    // One for each paid request; the stray notice and the second video's close add nothing.
    EXPECT_EQ(control->watchVideoTime, 2);
}

TEST_F(BridgeNotices, NoticesForADestroyedWrapperAreDropped) {
    // This copy keeps the listener alive after its wrapper is destroyed, so the late load still
    // has something to call.
    auto l = sdk->native->rewardLoads.at(0);
    Destroy(control->gameObject());
    GameLoop::Step(1.f / 45.f);
    auto video = std::make_shared<ScriptedVideo>();
    FromSdkThread([l, video] { l->OnRewardVideoAdLoad(video); });
    EXPECT_FALSE(video->listener);  // nobody took it
    // The notice was taken off the main-thread queue and dropped, not left there for a later
    // frame.
    EXPECT_EQ(MainThread::Pending(), 0u);
}

}  // namespace
}  // namespace apex::test
