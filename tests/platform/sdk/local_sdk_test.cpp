/*
 * Checks the local versions of the SDK services that run on a desktop: their settings, web address
 * filter, main thread queue, Android objects, browser opener and advert video. Settings are built
 * in layers, the shipped file first, then the file named by the environment, then the one in the
 * profile folder, and each layer changes only the fields it gives. Work posted from other threads
 * waits in a queue until the main thread drains it. Much of this state is global to the process,
 * such as the asset root, the queue, the environment and the game loop, so tests set it up or
 * clear it themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/app/console.h"
#include "platform/core/app_events.h"
#include "platform/core/device.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"
#include "platform/sdk/video_stand_in.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "support/sdk_fixture.h"

namespace apex::test {
namespace {

TEST(SdkSettingsFile, BadValuesNameTheFileAndField) {
    // The message need not match in full, but it must contain the file name and the text in
    // mentions.
    struct Case {
        const char* json;
        const char* mentions;
    };
    // The cases cover a value out of range, wrong types, an unknown choice, a range whose first
    // number exceeds its second, a log path that climbs out of its folder, an unknown section and
    // text that is cut off.
    for (const Case& c : {Case{R"({"advert": {"fillRate": 2}})", "advert.fillRate"},
                          Case{R"({"advert": {"fillRate": "all"}})", "advert.fillRate"},
                          Case{R"({"advert": {"rewardNotices": "sometimes"}})", "advert.rewardNotices"},
                          Case{R"({"advert": {"loadDelaySeconds": [2, 1]}})", "advert.loadDelaySeconds"},
                          Case{R"({"analytics": {"logFile": "../x.log"}})", "analytics.logFile"},
                          Case{R"({"consent": {"inArea": "yes"}})", "consent.inArea"},
                          Case{R"({"adverts": {}})", "adverts"}, Case{R"({"advert": )", "not valid JSON"}}) {
        // Fresh for each case, so nothing applied by an earlier one can influence the next.
        SdkSettings s;
        try {
            SdkSettings::Apply(s, c.json, "my_settings.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("my_settings.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

// Reads the project's real assets, so a change to the shipped fill rate or load delays has to be
// made here too.
TEST(SdkSettingsFile, ShippedFileAndOverlay) {
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    SdkSettings s = SdkSettings::Load("");
    EXPECT_EQ(s.advert.fillRate, 1.f);
    EXPECT_EQ(s.advert.loadDelayMin, 1.f);
    EXPECT_EQ(s.advert.loadDelayMax, 2.f);
    EXPECT_FALSE(s.analytics.deviceIdKey.empty());
    SdkSettings::Apply(s, R"({"advert": {"fillRate": 0, "rewardNotices": "reward_twice"}})", "overlay");
    // Zero is a value like any other and replaces the shipped 1; it is not taken for an absent
    // field.
    EXPECT_EQ(s.advert.fillRate, 0.f);
    EXPECT_EQ(s.advert.rewardNotices, RewardNoticeOrder::RewardTwice);
    EXPECT_EQ(s.advert.loadDelayMax, 2.f);  // untouched
}

TEST(SdkSettingsFile, EnvironmentFileThenProfileFileOverlayTheShippedOne) {
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("apex_sdk_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string envFile = (dir / "env.json").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it.
    std::ofstream(envFile) << R"({"advert": {"fillRate": 0.5, "videoSeconds": 3}})";
    std::ofstream(dir / "sdk_settings.json") << R"({"advert": {"fillRate": 0}})";
    ::setenv("APEX_SDK_SETTINGS", envFile.c_str(), 1);
    SdkSettings s = SdkSettings::Load(dir.string());
    EXPECT_EQ(s.advert.videoSeconds, 3.f);  // from the environment's file
    // Both files set fillRate, 0.5 and then 0, which shows their order; videoSeconds is set by the
    // first alone and survives the second.
    EXPECT_EQ(s.advert.fillRate, 0.f);      // the profile's file comes last
    // Opening the file again empties it, so the bad delay is now its only content. The message
    // must name this file and not the other layers.
    std::ofstream(dir / "sdk_settings.json") << R"({"consent": {"answerDelaySeconds": -1}})";
    try {
        SdkSettings::Load(dir.string());
        ADD_FAILURE() << "a negative delay was accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "sdk_settings.json").string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("consent.answerDelaySeconds"), std::string::npos) << e.what();
    }
    ::setenv("APEX_SDK_SETTINGS", (dir / "missing.json").c_str(), 1);
    // A file named by the environment must exist. The variable is removed right after this, as it
    // would otherwise reach later tests in the same process.
    EXPECT_THROW(SdkSettings::Load(""), DataError);
    ::unsetenv("APEX_SDK_SETTINGS");
    std::filesystem::remove_all(dir);
}

TEST(WebAddresses, OnlyHttpAndHttps) {
    struct Case {
        const char* address;
        bool ok;
    };
    for (const Case& c :
         {Case{"https://play.google.com/store/apps/details?id=a.b", true}, Case{"http://example.org/", true},
          Case{"market://details?id=a.b", false}, Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
          Case{"https://", false}, Case{"https:///x", false}, Case{"https://a.b/x y", false},
          Case{"https://a.b/\n--flag", false}, Case{"-https://a.b", false}, Case{"", false}}) {
        EXPECT_EQ(IsWebAddress(c.address), c.ok) << c.address;
    }
}

TEST(MainThreadQueue, RunsPostsFromOtherThreadsInOrderOnTheDrainingThread) {
    // The queue is shared by the whole process; tasks left in it would upset the counts below.
    MainThread::Clear();
    std::vector<int> seen;
    std::atomic<bool> offMain{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            MainThread::Post([&seen, i, &offMain] {
                seen.push_back(i);
                if (!MainThread::IsMainThread()) offMain = true;
            });
    });
    // Joining first means all 100 posts are in the queue before the checks, and seen is touched by
    // this thread alone.
    worker.join();
    EXPECT_TRUE(seen.empty());  // nothing runs until the frame drains
    // Makes this thread the main one, which the tasks compare themselves with when they run.
    MainThread::AdoptCurrentThread();
    // A single worker posts 0 to 99 in turn, so the order of posting is known and can be compared
    // item by item.
    EXPECT_EQ(MainThread::Drain(), 100);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_FALSE(offMain);
    // A failing task is logged and does not stop the ones after it.
    int after = 0;
    MainThread::Post([] { throw std::runtime_error("boom"); });
    MainThread::Post([&] { ++after; });
    // The task that threw is counted as well.
    EXPECT_EQ(MainThread::Drain(), 2);
    EXPECT_EQ(after, 1);
}

using AndroidOnDesktop = SdkFixture;

// The object's fields are read from a data file: a field that is absent there is a DataError
// naming that file, whereas an unknown class or a value of the wrong type is an AndroidError. The
// second argument of the conversions is the field's name.
TEST_F(AndroidOnDesktop, ConfigObjectsComeFromTheirAssetFile) {
    Boot("{}");
    auto holder = Sdk::Android().New("com.corvane.apexdrift.AdConfigHolder", {});
    EXPECT_EQ(AndroidString(holder->Get("RewardAdID"), "RewardAdID"), "945830001");
    EXPECT_FALSE(AndroidBool(holder->Get("DebugMode"), "DebugMode"));
    try {
        holder->Get("NoSuchField");
        ADD_FAILURE() << "a missing field was read";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("data/ad_config.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("NoSuchField"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Sdk::Android().New("com.example.Missing", {}), AndroidError);
    EXPECT_THROW(AndroidString(holder->Get("DebugMode"), "DebugMode"), AndroidError);
}

using DesktopOpener = SdkFixture;

TEST_F(DesktopOpener, RefusesOtherSchemes) {
    Boot("{}");
    // The opener LocalSdks installed (headless: logs instead of starting a browser).
    Device::OpenURL("file:///etc/passwd");
    // The log is the only trace of the outcome here, as no browser is started even for an accepted
    // address.
    EXPECT_TRUE(Log::Contains("refused to open \"file:///etc/passwd\""));
    Device::OpenURL("https://example.org/");
    EXPECT_TRUE(Log::Contains("open in browser: https://example.org/"));
}

}  // namespace
}  // namespace apex::test

namespace apex::test {
namespace {

// As an advert on a phone: the back key never reaches the screen under the video; it closes the
// video once the video may close.
TEST(VideoStandInBack, ClosesOnceAllowedAndNeverReachesTheScreenUnder) {
    // Loop and scene state are static, so the test starts from a clean loop and resets it again at
    // the end.
    GameLoop::Reset();
    SceneManager::Activate(std::make_unique<Scene>("AdsTest"));
    int under = 0, closed = 0;
    // Subscribed before the video plays, which makes it the handler underneath. The subscription
    // is held in a local until the test ends.
    auto screen = AppEvents::SubscribeBack([&] {
        ++under;
        return true;
    });
    VideoStandIn video(3.f, 1.f, false);
    ASSERT_TRUE(video.Play({nullptr, [&](bool) { ++closed; }}));
    // One key press: the event is posted and delivered straight away, so its effect can be checked
    // as soon as the call returns.
    auto back = [] {
        AppEvents::PostBack();
        AppEvents::Deliver();
    };
    back();
    EXPECT_TRUE(video.showing()) << "not skippable yet";
    // The press was swallowed: it neither closed the video nor went on to the screen.
    EXPECT_EQ(under, 0);
    for (int i = 0; i < 60; ++i) {
        GameLoop::Step(1.f / 45);
        // The test owns the video, so it calls this after each step itself. 60 steps of 1/45 s
        // make 1.33 s, by which time closing is allowed.
        video.AfterUpdate();
    }
    ASSERT_TRUE(video.canClose());
    back();
    EXPECT_FALSE(video.showing());
    // The close callback runs exactly once, and the press that closed the video is not also passed
    // to the screen.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(under, 0);
    back();
    EXPECT_EQ(under, 1) << "with the video gone the screen has the key again";
    SceneManager::UnloadAll();
    GameLoop::Reset();
}

}  // namespace
}  // namespace apex::test
