// The garage scene driven end to end through the real binary and its QA console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/prefs/sqlite_prefs.h"
#include "support/run_game.h"
#include "support/scratch_dir.h"

namespace apex::test {
namespace {

class MenuE2E : public ::testing::Test {
protected:
    void SetUp() override { profile = ScratchDir("apex_menu_e2e_").string(); }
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
        return RunGame("--headless --seed " + std::to_string(seed) + " --profile " + profile + " --script " + path +
                       " " + extra);
    }
    static bool Has(const GameRun& r, const std::string& s) { return r.output.find(s) != std::string::npos; }

    // No video ever loads, so the results offer no doubling.
    void NoVideo() {
        std::ofstream(profile + "/sdk_settings.json") << R"({"advert": {"loadDelaySeconds": [600, 600]}})";
    }

    std::string profile;
    int seed = 5;
};

constexpr const char* kGarage = "Canvas/CarsView/Root";

// From the loading screen through a race on the autopilot and its results, Continue, back to the
// garage scene (printing the scene on both sides).
const std::string kRaceToTheLevelSelection = R"(frames 110
scene
await */imgWinOrLose 400
race
await */btnNext 5
tap */btnNext
await */btnContinue 5
tap */btnContinue
frames 60
scene
)";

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

// The results' Continue brings the garage back on the level selection with the level's stars and
// best time and the next level open.
TEST_F(MenuE2E, FromTheGarageThroughTheLevelSelectionToTheRaceScene) {
    NoVideo();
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
)" + kRaceToTheLevelSelection +
                         R"(print Canvas/MapView/Root
prefs STR_MAPLOCKED1
print */txtBestTime
get */Star0:Image.sprite
get */Star1:Image.sprite
find Locked
quit
)",
                     "--autoplay");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "active=1\nactive=1\nactive=1\n")) << r.output;
    EXPECT_TRUE(Has(r, "\n2\n")) << r.output;  // the first level races on scene 2
    std::smatch race;
    ASSERT_TRUE(std::regex_search(r.output, race, std::regex("state=over .* time=([0-9.]+) .* star=([1-3])")))
        << r.output;
    const int stars = std::stoi(race[2]);
    // Back in the garage on the level selection, the next level open.
    EXPECT_TRUE(Has(r, "\nGarage\nactive=1\nfalse\n")) << r.output;
    std::smatch tile;
    ASSERT_TRUE(std::regex_search(r.output, tile, std::regex("active=1 text=\"(\\d\\d):(\\d\\d\\.\\d\\d)\"")))
        << r.output;
    EXPECT_NEAR(std::stoi(tile[1]) * 60 + std::stof(tile[2]), std::stof(race[1]), 0.02) << "the tile's best time";
    const std::string first = "\nstar\n", second = stars >= 2 ? "star\n" : "star_empty\n";
    EXPECT_TRUE(Has(r, first + second)) << "the race's " << stars << " stars bright: " << r.output;
    // The tile's own lock: the first two tiles are open, the rest still locked.
    const std::regex open("selectMap\\(Clone\\)/Locked \\(inactive\\)"), shut("selectMap\\(Clone\\)/Locked\n");
    const auto count = [&](const std::regex& re) {
        return std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), re), std::sregex_iterator());
    };
    EXPECT_EQ(count(open), 2) << r.output;
    EXPECT_GT(count(shut), 0) << r.output;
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
prefs STR_COLOR0STR_COLOR_R
prefs STR_COLOR0STR_COLOR_G
tap Canvas/MenuView/Root/btnPlay
wait 0.5
print Canvas/CarsView/Root/imgUp/RowSpeed/txtCurrentSpeed
level 5
wait 1
get 0:AICarController.isPlayer
get 0:VehicleController.maxspeed
get 0:PlayShare.bodyMaterial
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
    // The race car (level 5 has no opponent named "0") runs on the upgraded speed and wears the paint.
    EXPECT_TRUE(Has(again, "true\n205\n")) << "car 0's speed at level 2, not its factory 180: " << again.output;
    std::smatch stored, worn;
    ASSERT_TRUE(std::regex_search(again.output, stored, std::regex("\n2\n0\\.2\n([0-9.]+)\n([0-9.]+)\n")))
        << again.output;
    ASSERT_TRUE(std::regex_search(again.output, worn, std::regex("_DiffuseColor=\\(([0-9.]+), ([0-9.]+), ([0-9.]+),")))
        << again.output;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(std::stof(worn[1 + c]), c == 2 ? 0.2f : std::stof(stored[1 + c]), 1e-3) << again.output;
}

// A fully upgraded first car wins the second episode's exam for seed 13; winning opens the episode.
TEST_F(MenuE2E, AnExamChargesItsFeeBeforeTheRaceLoadsAndWinningItOpensTheEpisode) {
    NoVideo();
    Seed("STR_COINS", int32_t{10000});
    for (const char* up : {"INT_SPEEDLEVEL0", "INT_ACCLEVEL0", "INT_BRAKELEVEL0", "INT_FUELLEVEL0"})
        Seed(up, int32_t{4});
    seed = 13;
    GameRun r = Play(R"(frames 3
prefs EPISODE_LOCKED1
tap Canvas/MenuView/Root/btnPlay
wait 0.5
tap Canvas/CarsView/Root/btnNext
wait 0.6
print Canvas/MapView/Root/Episodes/mapContainer/Episode1/Lock
tap Canvas/MapView/Root/Episodes/mapContainer/Episode1
wait 0.5
tap Canvas/MapView/Root/imgExam/Panel/btnExam
prefs STR_COINS
print Canvas/Load
)" + kRaceToTheLevelSelection +
                         R"(prefs EPISODE_LOCKED1
prefs STR_MAPLOCKED5
print Canvas/MapView/Root
print Canvas/MapView/Root/Episodes/mapContainer/Episode1/Lock
quit
)",
                     "--autoplay");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "\n1000\nactive=1\n")) << r.output;  // 10000 - the 9000 fee, then loading
    EXPECT_TRUE(Has(r, "mode=Exam state=over lap=3/3 rank=1/7")) << r.output;
    std::string line, printed;  // the script's own lines, without the log's
    for (std::istringstream in(r.output); std::getline(in, line);)
        if (line.rfind("[info]", 0) != 0) printed += line + "\n";
    // Closed before (never stored: closed by default, its lock shown), open after with its first level.
    EXPECT_EQ(printed.rfind("<absent>\nactive=1\n", 0), 0u) << r.output;
    EXPECT_NE(printed.find("\nGarage\nfalse\nfalse\nactive=1\nactive=0\n"), std::string::npos) << r.output;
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
