// Each race scene, seen from behind the player's car on its first layout: road at the bottom
// of the picture, sky at the top, and more than a flat fill in between (barriers, scenery).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/run_game.h"

namespace {

class TrackShots : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackShots, ShowRoadSkyAndScenery) {
    const std::string scene = GetParam();
    auto dir = std::filesystem::path(::testing::TempDir()) / ("apex_track_" + scene);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "shot.png").string();
    std::ofstream(dir / "s.txt") << "frames 20\nscreenshot " << png << "\n";
    auto r = apex::test::RunGame("--window 640x360 --profile " + (dir / "p").string() + " --sandbox " + scene +
                                 " --script " + (dir / "s.txt").string());
    ASSERT_EQ(r.code, 0) << r.output;
    int w = 0, h = 0, c = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &c, 3);
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 3; };  // y from the top
    // Road: a grey, unsaturated patch low in the picture, beside the car.
    const unsigned char* road = at(w / 2 - w / 5, h - h / 8);
    EXPECT_LT(std::abs(road[0] - road[1]) + std::abs(road[1] - road[2]), 40) << "not grey asphalt";
    // Sky: the top row differs from the road.
    const unsigned char* sky = at(w / 2, 2);
    EXPECT_GT(std::abs(sky[0] - road[0]) + std::abs(sky[1] - road[1]) + std::abs(sky[2] - road[2]), 30);
    // Detail: the middle band holds many distinct colours (barriers, kerbs, trees, buildings).
    std::set<int> colours;
    for (int y = h / 3; y < h * 2 / 3; y += 3)
        for (int x = 0; x < w; x += 3) {
            const unsigned char* p = at(x, y);
            colours.insert((p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16));
        }
    EXPECT_GT(colours.size(), 40u);
    stbi_image_free(px);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TrackShots, ::testing::Values("1", "2", "3", "4", "5", "6", "Guide"));

}  // namespace
