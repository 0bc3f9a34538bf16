// The garage scene driven end to end through the real binary and its QA console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs/sqlite_prefs.h"
#include "support/run_game.h"

namespace apex::test {
namespace {

class MenuE2E : public ::testing::Test {
protected:
    void SetUp() override {
        profile =
            (std::filesystem::temp_directory_path() / ("apex_menu_e2e_" + std::to_string(::getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
    }
    void TearDown() override { std::filesystem::remove_all(profile); }

    // Writes profile values before the game starts, as an earlier session would have.
    void Seed(const std::string& key, const PrefValue& v) {
        auto prefs = SqlitePrefs::Open(profile + "/prefs.sqlite");
        prefs->Set(key, v);
        prefs->Save();
    }
    GameRun Play(const std::string& script, const std::string& extra = "") {
        const std::string path = profile + "/script.txt";
        std::ofstream(path) << script;
        return RunGame("--headless --seed 5 --profile " + profile + " --script " + path + " " + extra);
    }
    static bool Has(const GameRun& r, const std::string& s) { return r.output.find(s) != std::string::npos; }

    std::string profile;
};

constexpr const char* kGarage = "Canvas/CarsView/Root";

TEST_F(MenuE2E, FreshInstallToTheGarageAndBuyingACar) {
    Seed("STR_COINS", int32_t{20000});
    GameRun r = Play(R"(frames 5
print Canvas/MenuView/Root
get Canvas/MenuView:MenuView.carclone
tap Canvas/MenuView/Root/btnPlay
wait 0.5
print Canvas/CarsView/Root
tap Canvas/CarsView/Root/btnNextCar
frames 2
print Canvas/CarsView/Root/objLock
print Canvas/CarsView/Root/objLock/txtCarCoin
tap Canvas/CarsView/Root/objLock/btnBuyCar
frames 2
print Canvas/CarsView/Root/top/Coins/txtPlayerCoins
prefs C.active1
wait 2
tap Canvas/CarsView/Root/btnNextCar
frames 2
tap Canvas/CarsView/Root/objLock/btnBuyCar
frames 2
print MessageUI/MessageWindow/tanchang/txtMessageTanKuang
print Canvas/CarsView/Root/top/Coins/txtPlayerCoins
prefs C.active2
quit
)");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "active=1\nShowroom/CarStage/Sparrow")) << r.output;  // the menu and its display car
    EXPECT_TRUE(Has(r, "text=\"12000\"")) << r.output;                       // the second car's price
    EXPECT_TRUE(Has(r, "text=\"8000\"")) << r.output;                        // 20000 - 12000
    EXPECT_TRUE(Has(r, "false\n")) << r.output;                              // unlocked, and stored
    EXPECT_TRUE(Has(r, "text=\"Coins不足，是否购买？\"")) << r.output;       // too few for the third car
    // A new process: the car is still owned and the coins stay spent.
    GameRun again = Play(R"(frames 3
prefs C.active1
prefs STR_COINS
quit
)");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_TRUE(Has(again, "false\n8000\n")) << again.output;
}

// Reaches the loaded race scene. Once races run, extend it past the race: with --autoplay the
// race finishes, the results' Continue brings the garage back on the level selection with the
// level's stars and best time and the next level open.
TEST_F(MenuE2E, FromTheGarageThroughTheLevelSelectionToTheRaceScene) {
    GameRun r = Play(R"(frames 3
tap Canvas/MenuView/Root/btnPlay
wait 0.5
tap Canvas/CarsView/Root/btnNext
wait 0.6
print Canvas/MapView/Root
tap Canvas/MapView/Root/btnNext
wait 0.4
print Canvas/MapView/Root/imgGameConfig
tap Canvas/MapView/Root/imgGameConfig/Panel/btnPlay
frames 1
print Canvas/Load
frames 110
scene
quit
)",
                     "--autoplay");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "active=1\nactive=1\nactive=1\n")) << r.output;
    EXPECT_TRUE(Has(r, "\n2\n")) << r.output;  // the first level races on scene 2
}

TEST_F(MenuE2E, UpgradesAndPaintAreKeptAcrossARestart) {
    Seed("STR_COINS", int32_t{10000});
    Seed("STR_COLORLODKED3", std::string("false"));
    GameRun r = Play(R"(frames 3
tap Canvas/MenuView/Root/btnPlay
wait 0.5
tap Canvas/CarsView/Root/imgBottom/btnUp
wait 0.7
tap Canvas/CarsView/Root/imgUp/RowSpeed/btnUpSpeed
tap Canvas/CarsView/Root/imgUp/RowSpeed/btnUpSpeed
print Canvas/CarsView/Root/imgUp/RowSpeed/txtCurrentSpeed
tap Canvas/CarsView/Root/imgBottom/btnUp
wait 0.7
tap Canvas/CarsView/Root/imgBottom/btnColor
wait 0.4
tap Canvas/CarsView/Root/imgColor/btnColor3
tap Canvas/CarsView/Root/imgBottom/btnColor
frames 2
quit
)");
    ASSERT_EQ(r.code, 0) << r.output;
    GameRun again = Play(R"(frames 3
prefs INT_SPEEDLEVEL0
prefs STR_COLOR0STR_COLOR_B
tap Canvas/MenuView/Root/btnPlay
wait 0.5
print Canvas/CarsView/Root/imgUp/RowSpeed/txtCurrentSpeed
quit
)");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_TRUE(Has(again, "2\n0.2")) << again.output;  // level 2; swatch 3 is green (blue 0.2)
    // The panel shows the same upgraded speed as before the restart.
    const auto speed = [](const std::string& out) {
        const auto at = out.rfind("text=\"");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('"', at + 6) - at);
    };
    EXPECT_EQ(speed(again.output), speed(r.output));
}

TEST_F(MenuE2E, AnExamChargesItsFeeBeforeTheRaceLoads) {
    Seed("STR_COINS", int32_t{10000});
    GameRun r = Play(R"(frames 3
tap Canvas/MenuView/Root/btnPlay
wait 0.5
tap Canvas/CarsView/Root/btnNext
wait 0.6
tap Canvas/MapView/Root/Episodes/mapContainer/Episode1
wait 0.5
tap Canvas/MapView/Root/imgExam/Panel/btnExam
prefs STR_COINS
print Canvas/Load
frames 110
scene
quit
)");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "1000\nactive=1\n")) << r.output;  // 10000 - the 9000 fee, then loading
}

TEST_F(MenuE2E, FreeCoinsPlayAVideoWhenOneIsLoadedAndPayOnce) {
    std::ofstream(profile + "/sdk_settings.json")
        << R"({"advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 0.2, "skipAfterSeconds": 0.1}})";
    GameRun r = Play(R"(frames 3
tap Canvas/MenuView/Root/btnPlay
wait 0.5
ads has
ads settle
tap Canvas/CarsView/Root/btnGetFree
print Canvas/CarsView/Root/Loading
frames 20
tap AdVideo/btnClose
ads settle
frames 2
prefs STR_COINS
print Canvas/CarsView/Root/top/Coins/txtPlayerCoins
quit
)");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "active=0\n")) << r.output;                    // no waiting overlay: the video plays at once
    EXPECT_TRUE(Has(r, "6000\nactive=1 text=\"6000\"")) << r.output;  // 3000 + 3000, once
}

TEST_F(MenuE2E, TheAdvertTestPanelIsOnlyInTestBuildsAndListsTheNotices) {
    const std::string script = "frames 3\nprint MessageUI/AdTestPanel\n";
    GameRun plain = Play(script);
    ASSERT_EQ(plain.code, 0) << plain.output;
    EXPECT_TRUE(Has(plain, "active=0")) << plain.output;
    GameRun test = Play(script + R"(tap MessageUI/AdTestPanel/btnToggle
tap MessageUI/AdTestPanel/panel/Row0/btnLoad
frames 12
print MessageUI/AdTestPanel/panel/txtNotices
)",
                        "--test-build");
    ASSERT_EQ(test.code, 0) << test.output;
    EXPECT_TRUE(Has(test, "active=1\n")) << test.output;
    EXPECT_TRUE(Has(test, "945830001")) << test.output;  // the wrapper's first notice: its unit ids
}

TEST_F(MenuE2E, ATappedHiddenWidgetFailsTheScriptWithItsLine) {
    GameRun r = Play("frames 3\ntap Canvas/CarsView/Root/btnNext\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r, ":2:")) << r.output;
}

}  // namespace
}  // namespace apex::test
