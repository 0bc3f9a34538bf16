// The advert stand-in and the store links as the game's ads code drives them over the local SDKs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_fixture.h"
#include "ads/app_manager.h"
#include "platform/app/console.h"
#include "platform/core/device.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"

namespace apex::test {
namespace {

class StandIn : public LocalSdkFixture {
protected:
    void SetUp() override {
        // With no load delay the video is ready almost at once. Between 0.2 s and 0.5 s it can be
        // skipped but has not ended, which is the window the first test needs.
        Boot(R"({"advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 0.5, "skipAfterSeconds": 0.2}})");
        CreateAdsObject();
        ASSERT_TRUE(WaitForVideo());
        // The callback captures this and writes to the fixture, so it must not run after the test
        // object is gone. The wait above comes first so that the request finds a loaded video.
        AppManager::WatchVideo_gameover([this] { ++paid; });
        ASSERT_TRUE(advert().standIn()->showing());
    }
    int paid = 0;
};

TEST_F(StandIn, CoversTheScreenAndSkipsOnlyAfterTheSkipTime) {
    Draw2D::BuildFrame();
    ASSERT_FALSE(Draw2D::vertices().empty());
    // The first quad is the full-screen dark background.
    float maxX = 0, maxY = 0;
    // Taking the maximum over the four corners keeps the check independent of the order in which
    // they are emitted.
    for (int i = 0; i < 4; ++i) {
        maxX = std::max(maxX, Draw2D::vertices()[i].position.x);
        maxY = std::max(maxY, Draw2D::vertices()[i].position.y);
    }
    EXPECT_EQ(maxX, static_cast<float>(Screen::width()));
    EXPECT_EQ(maxY, static_cast<float>(Screen::height()));
    EXPECT_LT(Draw2D::vertices()[0].color.r, 0.1f);
    std::ostringstream out;
    auto step = [] { GameLoop::Step(1.f / 45.f); };
    EXPECT_THROW(Console::Execute("tap AdVideo/btnClose", step, out), ConsoleError);  // not skippable yet
    EXPECT_TRUE(advert().standIn()->showing());
    ASSERT_TRUE(FramesUntil([&] { return advert().standIn()->canClose(); }));
    Console::Execute("tap AdVideo/btnClose", step, out);
    EXPECT_FALSE(advert().standIn()->showing());
    // The reward is not expected in the same call as the close, so the test steps frames until it
    // arrives.
    ASSERT_TRUE(FramesUntil([&] { return paid == 1; }));  // skipped early: paid on close
    // The vertex list holds the last frame built, so it has to be rebuilt before it can show that
    // the overlay is gone.
    Draw2D::BuildFrame();
    EXPECT_TRUE(Draw2D::vertices().empty());
}

TEST_F(StandIn, ATouchOnTheButtonClosesItAndNeverReachesTheScreenBelow) {
    // A full-screen button of the game's own UI under the video.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* under = GameObject::Create("Under", canvas);
    auto* rt = under->AddComponent<RectTransform>();
    // Anchors in opposite corners with a zero sizeDelta stretch the button over the whole canvas,
    // so a press anywhere on the screen would hit it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    under->AddComponent<Image>();
    int underClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] { ++underClicks; });
    auto press = [&](Vector2 p) {  // a finger down in one frame and up in the next
        Input::SetTouches({{0, p, {0, 0}, TouchPhase::Began}});
        Frame();
        Input::SetTouches({{0, p, {0, 0}, TouchPhase::Ended}});
        Frame();
        // An empty touch list for one frame clears the ended touch, so the next press begins as a
        // new one.
        Input::SetTouches({});
        Frame();
    };
    ASSERT_TRUE(FramesUntil([&] { return advert().standIn()->ended(); }));
    const RectPx b = advert().standIn()->buttonRect();
    // This point is 50 pixels outside the button's corner but still over the video. It must not
    // close the video, and the click count at the end proves it did not fall through either.
    press({b.x - 50, b.y - 50});
    EXPECT_TRUE(advert().standIn()->showing());
    const Vector2 onButton{b.x + b.w / 2, b.y + b.h / 2};
    press(onButton);
    EXPECT_FALSE(advert().standIn()->showing());
    ASSERT_TRUE(FramesUntil([&] { return paid == 1; }));
    // Extra frames after the first payment would expose a second one, so the count is compared
    // again afterwards.
    Settle();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(underClicks, 0);
    // With the video gone the same press reaches the screen again.
    press(onButton);
    EXPECT_EQ(underClicks, 1);
}

using StoreAndShare = LocalSdkFixture;

TEST_F(StoreAndShare, StoreLinksOpenTheWebStoreAndShareCopiesTheText) {
    Boot("{}");
    std::vector<std::string> opened;
    // The handler records each link in place of opening a browser, in call order, so the rating
    // link comes first and the publisher search second.
    Device::SetOpenURLHandler([&](const std::string& u) { opened.push_back(u); });
    AppManager::SetPackage("com.corvane.apexdrift");
    AppManager::RateGame();
    AppManager::MoreGame();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.corvane.apexdrift");
    EXPECT_EQ(opened[1], "https://play.google.com/store/search?q=pub:Corvane+Games");
    std::string toast;
    Sdk::SetToastHandler([&](const std::string& t) { toast = t; });
    AppManager::ShareOther();
    const std::string text =
        "Apex Drift Great Game. Download Url https://play.google.com/store/apps/details?id=com.corvane.apexdrift";
    EXPECT_EQ(Sdk::GetClipboard().GetText(), text);
    EXPECT_EQ(toast, text);
    // A package name that could smuggle something into the link opens nothing.
    AppManager::SetPackage("x&id=evil");
    AppManager::RateGame();
    // The count is still two, from the earlier RateGame and MoreGame calls.
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace apex::test
