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

}  // namespace
