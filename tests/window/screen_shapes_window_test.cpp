// The garage with its consent dialog in a real window of each screen shape: the picture has the
// window's shape, the dialog is drawn in the middle, and no pressable widget is cut off.
#include <gtest/gtest.h>
#include <stb_image.h>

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

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeWindows,
                         ::testing::Values(Shape{"16x9", 960, 540}, Shape{"19_5x9", 1170, 540}, Shape{"4x3", 720, 540}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
