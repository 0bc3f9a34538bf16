// The real binary, headless, on the garage scene with the local SDKs.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_game.h"

namespace {

using apex::test::GameRun;

GameRun RunGame(const std::string& profile, const std::string& script) {
    const std::string scriptPath = profile + "/script.txt";
    std::ofstream(scriptPath) << script;
    return apex::test::RunGame("--headless --seed 7 --profile " + profile + " --script " + scriptPath);
}

class AdsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        profile = (std::filesystem::temp_directory_path() / ("apex_ads_e2e_" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
        std::ofstream(profile + "/sdk_settings.json") << R"({
          "advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 0.2, "skipAfterSeconds": 0.1},
          "consent": {"inArea": true, "answerDelaySeconds": 0}})";
    }
    void TearDown() override { std::filesystem::remove_all(profile); }
    std::string profile;
};

TEST_F(AdsE2E, VideoStandInConsentAndAnalyticsInTheGarage) {
    // Loads land on the SDK worker in wall-clock time; the stand-in counts frame time.
    GameRun r = RunGame(profile, R"(frames 5
ads has
ads settle
wait 3.5
print ConsentUI/Consent
prefs isLocationInEeaStr
ads watch gameover
print AdVideo/btnClose
frames 20
tap AdVideo/btnClose
ads settle
get AdsControl:AdsControl.watchVideoTime
quit
)");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("CorvaneSdk:945830001 945830002"), std::string::npos) << r.output;
    // First launch: the plugin answers "in the area", the dialog opens without its close button.
    EXPECT_NE(r.output.find("isLocationInEea:True"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ShowConsent"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("CorvaneSdk:rewardVideoAd close "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ads: reward paid for gameover"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n1\n"), std::string::npos) << r.output;  // watchVideoTime
    std::ifstream log(profile + "/analytics.log");
    std::stringstream lines;
    lines << log.rdbuf();
    EXPECT_NE(lines.str().find("广告_gameover"), std::string::npos) << lines.str();
}

// Headless, the SDK stand-ins draw from their own seeded generator and count delays in frames:
// two runs with one seed that load, miss and watch videos end the same, line for line.
TEST_F(AdsE2E, SeededHeadlessRunsWithVideosRepeat) {
    const std::string script = R"(frames 5
ads has
frames 40
ads has
frames 40
ads has
frames 60
ads has
ads watch gameover
frames 30
ads has
frames 60
ads has
frames 100
get AdsControl:AdsControl.watchVideoTime
prefs sdk.analytics.deviceId
prefs STR_NOS
quit
)";
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string dir = profile + "/run" + std::to_string(run);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/sdk_settings.json") << R"({
          "advert": {"loadDelaySeconds": [0.2, 1.5], "fillRate": 0.5, "videoSeconds": 1, "skipAfterSeconds": 0.5},
          "consent": {"inArea": true, "answerDelaySeconds": 0.3}})";
        GameRun r = RunGame(dir, script);
        ASSERT_EQ(r.code, 0) << r.output;
        // The profile folder is the one line that may differ.
        for (size_t at; (at = r.output.find(dir)) != std::string::npos;) r.output.replace(at, dir.size(), "<profile>");
        outputs[run] = r.output;
    }
    EXPECT_NE(outputs[0].find("CorvaneSdk:OnRewardVideoAdLoad"), std::string::npos) << outputs[0];
    EXPECT_NE(outputs[0].find("no ad to fill"), std::string::npos) << "some loads miss at a fill rate of 0.5";
    EXPECT_EQ(outputs[0], outputs[1]);
}

// The stand-in's layer and object go before the engine does, not in static destruction.
TEST_F(AdsE2E, QuittingWhileAVideoIsOnScreenExitsCleanly) {
    GameRun r = RunGame(profile, R"(frames 5
ads has
ads settle
ads watch gameover
print AdVideo/btnClose
frames 2
quit
)");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("advert video stand-in: playing"), std::string::npos) << r.output;
    const size_t down = r.output.find("advert video stand-in: taken down unfinished");
    ASSERT_NE(down, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Apex Drift stopped (exit code 0)", down), std::string::npos) << r.output;
}

}  // namespace
