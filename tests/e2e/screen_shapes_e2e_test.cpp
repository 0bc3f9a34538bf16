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

INSTANTIATE_TEST_SUITE_P(Shapes, ShapesE2E, ::testing::ValuesIn(kScreenShapes), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
}  // namespace apex::test
