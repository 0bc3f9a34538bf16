// The screens that exist today, on every screen shape the game ships for: the garage with its
// consent dialog open, then an advert's full-screen stand-in with its close button. No widget a
// finger must press is cut off by the screen's edge; the dialog's buttons keep clear of the safe inset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.h"
#include "support/screen_shapes.h"

namespace apex::test {
namespace {

class ShapesE2E : public ::testing::TestWithParam<ScreenShape> {};

TEST_P(ShapesE2E, GarageDialogsAndAdvertFitTheScreen) {
    const ScreenShape s = GetParam();
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    auto dir = std::filesystem::temp_directory_path() / ("apex_shapes_" + std::to_string(::getpid()) + "_" + size);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "p");
    std::ofstream(dir / "p/sdk_settings.json") << R"({
      "advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 5, "skipAfterSeconds": 0.1},
      "consent": {"inArea": true, "answerDelaySeconds": 0}})";
    std::ofstream(dir / "s.txt") << R"(frames 5
ads settle
wait 3.5
print ConsentUI/Consent
offscreen
offscreen safe ConsentUI/Consent/Panel
tap ConsentUI/Consent/Panel/btnYes
ads watch gameover
frames 20
print AdVideo/btnClose
offscreen
quit
)";
    auto r = test::RunGame("--headless --seed 7 --window " + size + " --profile " + (dir / "p").string() +
                           " --script " + (dir / "s.txt").string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("active=1"), std::string::npos) << "the consent dialog was not open\n" << r.output;
    const std::string none = "offscreen: none at " + size;
    size_t checks = 0;
    for (size_t at = r.output.find(none); at != std::string::npos; at = r.output.find(none, at + 1)) ++checks;
    EXPECT_EQ(checks, 3u) << r.output;
    std::filesystem::remove_all(dir);
}

// The garage's screens and panels, each opened as a player would and closed with the back key:
// nothing pressable cut off, and nothing pressable in a long phone's notch or corners.
TEST_P(ShapesE2E, GarageScreensKeepToTheSafeArea) {
    const ScreenShape s = GetParam();
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    auto dir =
        std::filesystem::temp_directory_path() / ("apex_garage_shapes_" + std::to_string(::getpid()) + "_" + size);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "p");
    struct Step {
        const char* open;
        const char* under;  // checked against the safe area
        const char* close;
    } steps[] = {
        {"frames 30", "Canvas/MenuView", ""},
        {"key Escape down\nkey Escape up\nframes 5", "Canvas/ShareView", "key Escape down\nkey Escape up\nframes 5"},
        {"tap Canvas/MenuView/Root/btnPlay\nwait 1.5", "Canvas/CarsView/Root/top", ""},
        {"tap Canvas/CarsView/Root/btnSet\nwait 1", "Canvas/SetView", "key Escape down\nkey Escape up\nframes 5"},
        {"rewards sign\nwait 1", "RewardsUI/Sign", "key Escape down\nkey Escape up\nframes 5"},
        {"rewards wheel\nwait 1", "RewardsUI/Bonus", "key Escape down\nkey Escape up\nframes 5"},
        {"rewards shop 2\nwait 1", "RewardsUI/ShopView", "key Escape down\nkey Escape up\nframes 5"},
        {"tap Canvas/CarsView/Root/btnNext\nwait 1.5", "Canvas/MapView", ""},
    };
    std::ofstream script(dir / "s.txt");
    for (const Step& st : steps)
        script << st.open << "\noffscreen\noffscreen safe " << st.under << "\n" << st.close << "\n";
    script.close();
    auto r = test::RunGame("--headless --seed 7 --window " + size + " --profile " + (dir / "p").string() +
                           " --script " + (dir / "s.txt").string());
    EXPECT_EQ(r.code, 0) << r.output;
    for (const Step& st : steps)
        EXPECT_NE(r.output.find("offscreen: none at " + size + " (safe area, " + st.under + ")"), std::string::npos)
            << st.under << "\n"
            << r.output;
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapesE2E, ::testing::ValuesIn(kScreenShapes), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
}  // namespace apex::test
