// The garage with its consent dialog in a real window of each screen shape: the picture has the
// window's shape, the dialog is drawn in the middle, and no pressable widget is cut off.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.h"

namespace {

struct Shape {
    const char* name;
    int w, h;  // half the phone's pixels: the test screen is 1280x720
};
std::ostream& operator<<(std::ostream& o, const Shape& s) { return o << s.name; }

class ShapeWindows : public ::testing::TestWithParam<Shape> {};

TEST_P(ShapeWindows, DialogIsWholeAndCentred) {
    const Shape s = GetParam();
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    auto dir = std::filesystem::path(::testing::TempDir()) / ("apex_shape_window_" + size);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "p");
    std::ofstream(dir / "p/sdk_settings.json") << R"({"consent": {"inArea": true, "answerDelaySeconds": 0}})";
    const std::string png = (dir / "shot.png").string();
    std::ofstream(dir / "s.txt")
        << "frames 5\nads settle\nwait 3.5\noffscreen\noffscreen safe ConsentUI/Consent/Panel\n"
           "screenshot "
        << png << "\n";
    auto r = apex::test::RunGame("--window " + size + " --seed 7 --profile " + (dir / "p").string() + " --script " +
                                 (dir / "s.txt").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("offscreen: none at " + size + "\n"), std::string::npos) << r.output;
    int w = 0, h = 0, c = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &c, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, s.w);
    EXPECT_EQ(h, s.h);
    // The dialog's panel covers the middle; the showroom shows at the far edges.
    auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 3; };
    const unsigned char *mid = at(w / 2, h / 2), *edge = at(2, h / 2);
    EXPECT_GT(std::abs(mid[0] - edge[0]) + std::abs(mid[1] - edge[1]) + std::abs(mid[2] - edge[2]), 20);
    stbi_image_free(px);
}

// How far a picture is from one flat colour: a screen that drew nothing (or only its clear
// colour) has no spread.
double Spread(const std::string& png, int wantW, int wantH) {
    int w = 0, h = 0, c = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &c, 3);
    EXPECT_NE(px, nullptr) << png;
    if (!px) return 0;
    EXPECT_EQ(w, wantW) << png;
    EXPECT_EQ(h, wantH) << png;
    double sum = 0, sq = 0;
    const size_t n = static_cast<size_t>(w) * h * 3;
    for (size_t i = 0; i < n; ++i) {
        sum += px[i];
        sq += static_cast<double>(px[i]) * px[i];
    }
    stbi_image_free(px);
    const double mean = sum / static_cast<double>(n);
    return std::sqrt(sq / static_cast<double>(n) - mean * mean);
}

// The main menu, the garage with its sign-in calendar and a race's HUD at each shape: every pressable widget on screen,
// the HUD's controls inside the safe area, and each picture drawn at the window's shape.
TEST_P(ShapeWindows, MenusAndHudFitEveryShape) {
    const Shape s = GetParam();
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    auto dir = std::filesystem::path(::testing::TempDir()) / ("apex_shape_screens_" + size);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "p");
    const std::string shots[] = {(dir / "menu.png").string(), (dir / "garage.png").string(),
                                 (dir / "hud.png").string()};
    std::ofstream(dir / "s.txt")
        << "frames 30\noffscreen\nscreenshot " << shots[0]
        << "\ntap Canvas/MenuView/Root/btnPlay\nawait Canvas/CarsView/Root 5\nframes 30\n"
           "offscreen\nscreenshot "
        << shots[1]
        << "\nrewards sign\nwait 1\noffscreen\nprint RewardsUI/Sign/Root\nkey Escape down\nkey Escape up\nframes 5\n"
           "print RewardsUI/Sign/Root\nlevel 0\nawait RaceKit/RaceHUD/GameView/Root 30\ntap */btnControll\nwait 2\n"
           "offscreen\noffscreen safe RaceKit/RaceHUD/GameView/Root\nscreenshot "
        << shots[2] << "\n";
    auto r = apex::test::RunGame("--window " + size + " --seed 7 --profile " + (dir / "p").string() + " --script " +
                                 (dir / "s.txt").string());
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string none = "offscreen: none at " + size + "\n";
    size_t checks = 0;
    for (size_t at = r.output.find(none); at != std::string::npos; at = r.output.find(none, at + 1)) ++checks;
    EXPECT_EQ(checks, 4u) << r.output;
    // Log lines from the advert stand-ins' timers may fall between the two prints.
    const size_t open = r.output.find("\nactive=1\n");
    EXPECT_NE(open, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nactive=0\n", open), std::string::npos) << "the back key closes the calendar\n"
                                                                      << r.output;
    EXPECT_NE(r.output.find("offscreen: none at " + size + " (safe area, RaceKit/RaceHUD/GameView/Root)"),
              std::string::npos)
        << r.output;
    for (const std::string& png : shots) EXPECT_GT(Spread(png, s.w, s.h), 10) << png;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeWindows,
                         ::testing::Values(Shape{"16x9", 960, 540}, Shape{"19_5x9", 1170, 540}, Shape{"4x3", 720, 540}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
