// The phone's drawing path on the desktop: the same scenes rendered through an OpenGL ES 3.0
// context (--gles) look like they do through desktop OpenGL 3.3, and are real pictures.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "support/run_game.h"

namespace {

struct Shot {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
    const unsigned char* at(int x, int y) const { return px.get() + (static_cast<size_t>(y) * w + x) * 3; }
};

struct Case {
    const char* label;
    const char* args;  // what to show
};
std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.label; }

class GlesShots : public ::testing::TestWithParam<Case> {
protected:
    Shot Take(bool gles, std::string& log) {
        auto dir = std::filesystem::path(::testing::TempDir()) /
                   (std::string("apex_gles_") + GetParam().label + (gles ? "_es" : "_gl"));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string png = (dir / "shot.png").string();
        std::ofstream(dir / "s.txt") << "frames 20\nscreenshot " << png << "\n";
        auto r =
            apex::test::RunGame(std::string("--window 640x360 --seed 7 ") + (gles ? "--gles " : "") + GetParam().args +
                                " --profile " + (dir / "p").string() + " --script " + (dir / "s.txt").string());
        log = r.output;
        Shot s;
        int c = 0;
        if (r.code == 0) s.px.reset(stbi_load(png.c_str(), &s.w, &s.h, &c, 3));
        return s;
    }
};

TEST_P(GlesShots, MatchDesktopOpenGl) {
    std::string esLog, glLog;
    Shot es = Take(true, esLog);
    ASSERT_TRUE(es.px) << esLog;
    EXPECT_NE(esLog.find("(OpenGL ES 3.0)"), std::string::npos) << esLog;
    Shot gl = Take(false, glLog);
    ASSERT_TRUE(gl.px) << glLog;
    EXPECT_NE(glLog.find("(OpenGL 3.3 core)"), std::string::npos) << glLog;
    ASSERT_EQ(es.w, gl.w);
    ASSERT_EQ(es.h, gl.h);
    // A real picture: many distinct colours, not a clear colour or a black frame.
    std::set<int> colours;
    double diff = 0;
    long far = 0;
    for (int y = 0; y < es.h; y += 2)
        for (int x = 0; x < es.w; x += 2) {
            const unsigned char *a = es.at(x, y), *b = gl.at(x, y);
            colours.insert((a[0] / 16) << 8 | (a[1] / 16) << 4 | (a[2] / 16));
            int d = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            diff += d;
            if (d > 60) ++far;
        }
    const long samples = static_cast<long>(es.w / 2) * (es.h / 2);
    EXPECT_GT(colours.size(), 15u);  // the garage is a dim room; a race scene has far more
    // Precision may differ in the last bits; the picture may not.
    EXPECT_LT(diff / samples, 4.0);
    EXPECT_LT(far, samples / 100) << "pixels that differ clearly between ES and desktop GL";
}

INSTANTIATE_TEST_SUITE_P(Scenes, GlesShots,
                         ::testing::Values(Case{"race", "--sandbox 1"}, Case{"garage", "--scene Garage"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
