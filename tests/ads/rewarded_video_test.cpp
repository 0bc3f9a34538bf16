/*
 * Runs rewarded videos from the AppManager request to the reward callback and checks that each
 * pays once, on the main thread and within the limit. A test that expects payment first waits
 * until HasVideo is true, because a request without a loaded video is dropped. Notices come from a
 * worker thread and take effect only when a frame runs; in debug mode the callback runs inside the
 * request and no video is shown. The remaining tests read the local SDK's counters and last slots
 * to check loads, banners and a second ads object.
 */
#include <thread>

#include "ads/app_manager.h"
#include "ads_fixture.h"
#include "core/game_data.h"
#include "core/player_manager.h"

namespace apex::test {
namespace {

struct OrderCase {
    // Serves as the `rewardNotices` setting and as the test's name, so it may hold only letters,
    // digits and underscores.
    const char* order;
    const char* noticeSeen;  // a line the wrapper must have logged for this order
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.order; }

class RewardOnce : public LocalSdkFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RewardOnce, PaysExactlyOnceAndReloads) {
    Boot(FastAdverts(GetParam().order));
    CreateAdsObject();
    ASSERT_TRUE(WaitForVideo());
    // Holding the old video keeps its address from being reused, so the inequality below really
    // means a different video or none.
    const auto shown = bridge().rewardAd;
    int paid = 0;
    AppManager::WatchVideo_gameover([&] { ++paid; });
    ASSERT_TRUE(FramesUntil([&] { return Log::Contains("CorvaneSdk:rewardVideoAd close "); }));
    // Lets notices that follow the close, as in reward_after_close, arrive before the payments are
    // counted.
    Settle();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(control->watchVideoTime, 1);
    EXPECT_TRUE(Log::Contains(GetParam().noticeSeen));
    // The closed video is dropped (queries made while waiting may have landed a newer one).
    EXPECT_NE(bridge().rewardAd, shown);
    EXPECT_TRUE(WaitForVideo());
    EXPECT_EQ(paid, 1);
}

// Every order has to end in exactly one payment, including close_only and error_close, for which
// no verify line is expected.
INSTANTIATE_TEST_SUITE_P(NoticeOrders, RewardOnce,
                         ::testing::Values(OrderCase{"reward_close", "CorvaneSdk:verify:True amount:0 name: "},
                                           OrderCase{"close_only", "CorvaneSdk:rewardVideoAd complete "},
                                           OrderCase{"reward_twice", "CorvaneSdk:verify:True amount:0 name: "},
                                           OrderCase{"reward_after_close", "CorvaneSdk:verify:True amount:0 name: "},
                                           OrderCase{"error_close", "CorvaneSdk:rewardVideoAd error "}),
                         [](const auto& info) { return std::string(info.param.order); });

using RewardedVideo = LocalSdkFixture;

TEST_F(RewardedVideo, WorkerNoticesChangeTheProfileOnlyOnTheMainThread) {
    Boot(FastAdverts("reward_close"));
    // Both objects live to the end of the test because the reward callback goes through
    // PlayerManager::Instance.
    auto data = std::make_unique<GameDataGet>();
    auto players = std::make_unique<PlayerManager>();
    const int nos = PlayerManager::Instance->Nos();
    CreateAdsObject();
    ASSERT_TRUE(WaitForVideo());
    const auto mainId = std::this_thread::get_id();
    std::thread::id paidOn;
    AppManager::WatchVideo_freenos(
        [&] {
            paidOn = std::this_thread::get_id();
            PlayerManager::Instance->AddNos(3);
        },
        1);
    ASSERT_TRUE(FramesUntil([&] { return !advert().standIn()->showing(); }));
    // The worker has sent verify and close, but no frame has run since: nothing is paid yet.
    for (int i = 0; i < 2000 && MainThread::Pending() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above gives up after 2000 sleeps of 1 ms, so missing notices fail the test here
    // instead of hanging it. It must not call Frame(), which would handle the notices too early.
    ASSERT_GE(MainThread::Pending(), 2u);
    EXPECT_EQ(PlayerManager::Instance->Nos(), nos);
    Frame();
    // One frame handles both verify and close, yet the callback ran once: plus 3, not plus 6.
    EXPECT_EQ(PlayerManager::Instance->Nos(), nos + 3);
    EXPECT_EQ(paidOn, mainId);
    Settle();
    EXPECT_EQ(PlayerManager::Instance->Nos(), nos + 3);
}

TEST_F(RewardedVideo, HasVideoStartsALoad) {
    Boot(FastAdverts("reward_close"));
    CreateAdsObject();
    const int preload = advert().loadRequests("reward");
    EXPECT_EQ(preload, 1);  // the wrapper preloads when it starts
    // Before the preload lands every query asks again (the SDK is not guarded against it).
    EXPECT_FALSE(AppManager::HasRewardVideo());
    // One preload plus the request made by the HasRewardVideo call above.
    EXPECT_EQ(advert().loadRequests("reward"), 2);
    ASSERT_TRUE(WaitForVideo());
    // Read only now because WaitForVideo polls HasVideo, and each poll before the video lands can
    // add a request.
    const int loads = advert().loadRequests("reward");
    EXPECT_TRUE(AppManager::HasRewardVideo());
    EXPECT_EQ(advert().loadRequests("reward"), loads);  // loaded: no new request
}

TEST_F(RewardedVideo, NoInventoryDropsRequestsSilently) {
    Boot(FastAdverts("reward_close", 0.0));
    CreateAdsObject();
    // Waits for the preload to fail, so the requests below surely find no video.
    ASSERT_TRUE(FramesUntil([] { return Log::Contains("CorvaneSdk:OnRewardError: no ad to fill "); }));
    int paid = 0;
    // Clears earlier lines so that the "WatchVideo:" check sees only what the two requests logged.
    Log::ClearRecent();
    AppManager::WatchVideo_Sign([&] { ++paid; });
    AppManager::WatchVideo_Sign([&] { ++paid; });
    Settle();
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(Log::Contains("WatchVideo:"));
    EXPECT_FALSE(advert().standIn()->showing());
    // 广告 begins the name of every ad event, so its absence shows that a dropped request records
    // none.
    EXPECT_EQ(AnalyticsLog().find("广告"), std::string::npos);
}

TEST_F(RewardedVideo, LimitOf15000PaidVideos) {
    Boot(FastAdverts("reward_close"));
    CreateAdsObject();
    ASSERT_TRUE(WaitForVideo());
    EXPECT_EQ(control->watchVideoTimeLimit, 15000);
    // Debug mode pays without playing, so the counter can be moved from 14999 to 15000 in one
    // call.
    control->debugMode = true;
    control->watchVideoTime = 14999;
    int paid = 0;
    AppManager::WatchVedio_Freecoins([&] { ++paid; }, 4);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(control->watchVideoTime, 15000);
    // Normal mode again with a video loaded, so only the limit can keep the next request from
    // showing it. The count is already 15000, and the refused request leaves it there.
    control->debugMode = false;
    AppManager::WatchVedio_Freecoins([&] { ++paid; }, 4);
    Settle();
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(advert().standIn()->showing());
    EXPECT_EQ(control->watchVideoTime, 15000);
}

TEST_F(RewardedVideo, DebugModePaysAtOnceAndStillLogsTheEvent) {
    Boot(FastAdverts("reward_close"));
    CreateAdsObject();
    ASSERT_TRUE(WaitForVideo());
    control->debugMode = true;
    int paid = 0;
    AppManager::WatchVideo_gamestartfree([&] { ++paid; }, 2);
    EXPECT_EQ(paid, 1);  // no frame needed
    EXPECT_FALSE(advert().standIn()->showing());
    // The 2 passed with the request ends up in both the event name and the log line.
    EXPECT_NE(AnalyticsLog().find("\"event\":\"广告_2\""), std::string::npos);
    EXPECT_TRUE(Log::Contains("WatchVideo:2"));
}

TEST_F(RewardedVideo, RequestWithoutCallbackPaysThePreviousOne) {
    Boot(FastAdverts("reward_close"));
    CreateAdsObject();
    ASSERT_TRUE(WaitForVideo());
    control->debugMode = true;
    int first = 0;
    AdsManager::WatchVideo_gameover([&] { ++first; });
    // A null callback does not clear the stored one, so the first callback runs a second time and
    // `first` goes from 1 to 2.
    AdsManager::WatchVideo_gameover(nullptr);
    EXPECT_EQ(first, 2);
}

TEST_F(RewardedVideo, LoadRequestsCarryTheirParameters) {
    Boot(FastAdverts("reward_close"));
    CreateAdsObject();
    // No wait is needed: the slot is recorded when the request is made, during CreateAdsObject's
    // frame, not when the ad lands.
    const AdSlot reward = advert().lastSlot("reward");
    EXPECT_EQ(reward.codeId, "945830001");
    EXPECT_EQ(reward.userId, "player");
    EXPECT_EQ(reward.mediaExtra, "extra");
    EXPECT_EQ(reward.imageWidth, 1920);
    EXPECT_EQ(reward.imageHeight, 1080);
    EXPECT_TRUE(reward.supportDeepLink);
    struct Express {
        const char* kind;
        const char* id;
        float w, h;
        int imageW, imageH;
    };
    for (const Express& e : {Express{"interstitial", "945830003", 350, 0, 1080, 1920},
                             Express{"feed", "945830006", 400, 120, 1080, 1920}}) {
        // Names the ad kind in a failure, since both kinds run through the same checks.
        SCOPED_TRACE(e.kind);
        AdSlot s = advert().lastSlot(e.kind);
        EXPECT_EQ(s.codeId, e.id);
        EXPECT_EQ(s.expressWidth, e.w);
        EXPECT_EQ(s.expressHeight, e.h);
        EXPECT_EQ(s.imageWidth, e.imageW);
        EXPECT_EQ(s.imageHeight, e.imageH);
        EXPECT_EQ(s.adCount, 1);
    }
    EXPECT_EQ(advert().loadRequests("banner"), 0);  // not preloaded
    EXPECT_EQ(advert().lastSlot("fullscreen").codeId, "945830004");
    EXPECT_TRUE(Log::Contains("CorvaneSdk:945830001 945830002 945830003 945830004 887410005 945830006 "));
}

TEST_F(RewardedVideo, BannerShowsAsSoonAsItLoads) {
    Boot(FastAdverts("reward_close"));
    CreateAdsObject();
    control->ShowBanner();
    // The flag is logged as it was before the call, hence False on the first call and True on the
    // second.
    EXPECT_TRUE(Log::Contains("ShowBanner:False"));
    EXPECT_TRUE(Log::Contains("CorvaneSdk:请先加载ExpressBanner "));
    // The first call only started a load; the banner then appears by itself, with no second
    // ShowBanner.
    ASSERT_TRUE(FramesUntil([&] { return advert().expressShown() == 1; }));
    EXPECT_EQ(advert().lastSlot("banner").expressHeight, 50);
    control->ShowBanner();  // already requested: nothing more
    EXPECT_TRUE(Log::Contains("ShowBanner:True"));
    control->HideBanner();  // dispose and reload: a fresh banner shows when it lands
    ASSERT_TRUE(FramesUntil([&] { return advert().expressShown() == 2; }));
    // HideBanner cleared the flag, and the reloaded banner's appearance does not set it again.
    EXPECT_FALSE(control->BannerFlag);
}

TEST_F(RewardedVideo, SecondAdsObjectDestroysItself) {
    Boot(FastAdverts("reward_close"));
    CreateAdsObject();
    AdsControl* first = control;
    GameObject* g = GameObject::Create("AdsControl (2)");
    g->AddComponent<AdNetworkBridge>();
    g->AddComponent<AdsControl>();
    // Gives the copy time to start and remove itself, and would let any load it made be counted.
    Settle(3);
    EXPECT_EQ(AdsControl::Instance, first);
    EXPECT_EQ(SceneManager::FindPath("AdsControl (2)"), nullptr);
    // Nothing here calls HasVideo, so the single request is the first object's preload.
    EXPECT_EQ(advert().loadRequests("reward"), 1);  // the copy loaded nothing
}

}  // namespace
}  // namespace apex::test
