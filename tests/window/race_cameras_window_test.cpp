// Every race scene raced in a real window, seen at fixed moments of its intro and start: mid
// fly-over, on the "2" of the countdown, two seconds after the start in the chase view, in the
// hood view, and with the gauge boost burning. The games run side by side; set
// APEX_KEEP_SHOTS=DIR to keep the pictures for a look.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;

struct SceneLevel {
    const char* scene;
    int level;  // the first level of the sheet raced there
};
const SceneLevel kScenes[] = {{"2", 0}, {"5", 2}, {"3", 5}, {"1", 11}, {"6", 13}, {"4", 17}};
const char* kShots[] = {"fly", "two", "chase", "hood", "preboost", "boost"};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool Load(const std::string& path) {
        int c = 0;
        unsigned char* p = stbi_load(path.c_str(), &w, &h, &c, 3);
        if (!p) return false;
        px.assign(p, p + static_cast<size_t>(w) * h * 3);
        stbi_image_free(p);
        return true;
    }
    const unsigned char* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 3]; }  // y from the top
    // Pixels in the box (fractions of the picture, y from the top) that pass `test`.
    template <class F>
    int Count(float x0, float y0, float x1, float y1, F test) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x)
                if (test(at(x, y))) ++n;
        return n;
    }
    // Mean absolute difference of neighbouring pixels in the box: high for a sharp picture.
    double Sharpness(float x0, float y0, float x1, float y1) const {
        double sum = 0;
        long n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h) - 1; ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w) - 1; ++x) {
                const unsigned char *p = at(x, y), *r = at(x + 1, y), *d = at(x, y + 1);
                for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - r[c]) + std::abs(p[c] - d[c]);
                ++n;
            }
        return n ? sum / n : 0;
    }
};

// "key=value" pairs of a `camera` line.
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string kv;
    while (in >> kv)
        if (auto eq = kv.find('='); eq != std::string::npos) out[kv.substr(0, eq)] = kv.substr(eq + 1);
    return out;
}

struct SceneRun {
    SceneLevel sl;
    fs::path dir;
    apex::test::GameRun game;
    std::vector<std::map<std::string, std::string>> camera;  // one per `camera` line, in order
};

class RaceCamerasWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path root = fs::path(::testing::TempDir()) / "apex_race_cameras";
        fs::remove_all(root);
        runs_ = new std::vector<SceneRun>();
        for (const SceneLevel& sl : kScenes) runs_->push_back({sl, root / sl.scene, {}, {}});
        std::vector<std::thread> threads;
        for (SceneRun& r : *runs_) {
            fs::create_directories(r.dir);
            const std::string d = r.dir.string() + "/";
            // The race is built on the first frame; the fly-over runs 4 s, the dip 0.5 s, then
            // "3", "2", "1" every 2 s and the start at 10.5 s.
            std::ofstream(r.dir / "s.txt") << "wait 2\nscreenshot " << d << "fly.png\ncamera\n"
                                           << "wait 5.3\nscreenshot " << d << "two.png\ncamera\n"
                                           << "wait 5.3\nscreenshot " << d << "chase.png\ncamera\n"
                                           << "tap RaceKit/RaceHUD/GameView/Root/btnCamera\nframes 20\n"
                                           << "screenshot " << d << "hood.png\ncamera\n"
                                           << "tap RaceKit/RaceHUD/GameView/Root/btnCamera\nframes 30\n"
                                           << "screenshot " << d << "preboost.png\n"
                                           << "down RaceKit/RaceHUD/GameView/Root/btnNosG\n"
                                           << "up RaceKit/RaceHUD/GameView/Root/btnNosG\nframes 2\n"
                                           << "screenshot " << d << "boost.png\ncamera\n";
            threads.emplace_back([&r, d] {
                r.game = apex::test::RunGame("--window 960x540 --seed 5 --level " + std::to_string(r.sl.level) +
                                             " --profile " + d + "p --script " + d + "s.txt");
                std::istringstream out(r.game.output);
                for (std::string line; std::getline(out, line);)
                    if (line.rfind("mode=", 0) == 0) r.camera.push_back(Fields(line));
            });
        }
        for (auto& t : threads) t.join();
        if (const char* keep = std::getenv("APEX_KEEP_SHOTS"))
            for (SceneRun& r : *runs_)
                for (const char* s : kShots) {
                    fs::create_directories(keep);
                    std::error_code ec;
                    fs::copy_file(r.dir / (std::string(s) + ".png"),
                                  fs::path(keep) / ("scene" + std::string(r.sl.scene) + "_" + s + ".png"),
                                  fs::copy_options::overwrite_existing, ec);
                }
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static std::vector<SceneRun>* runs_;
};
std::vector<SceneRun>* RaceCamerasWindow::runs_ = nullptr;

bool Gold(const unsigned char* p) { return p[0] > 200 && p[1] > 140 && p[1] < 225 && p[2] < 110; }

TEST_F(RaceCamerasWindow, EveryRaceSceneShowsItsIntroCountdownAndViews) {
    for (const SceneRun& r : *runs_) {
        SCOPED_TRACE("scene " + std::string(r.sl.scene) + ", level " + std::to_string(r.sl.level));
        ASSERT_EQ(r.game.code, 0) << r.game.output;
        ASSERT_EQ(r.camera.size(), 5u) << r.game.output;
        Picture pic[6];
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(pic[i].Load((r.dir / (std::string(kShots[i]) + ".png")).string()));
        const Picture &fly = pic[0], &two = pic[1], &chase = pic[2], &hood = pic[3], &pre = pic[4], &boost = pic[5];

        // Mid fly-over: the chase view is off, the level's rows stand at the left over the track.
        EXPECT_EQ(r.camera[0].at("live"), "0");
        EXPECT_EQ(r.camera[0].at("count"), "-");
        // The rows' translucent plate reads a little lighter over a bright sky or sand.
        const int dark =
            fly.Count(0.02f, 0.3f, 0.2f, 0.6f, [](const unsigned char* p) { return p[0] + p[1] + p[2] < 160; });
        EXPECT_GT(dark, fly.w * fly.h / 50) << "the information rows";
        std::set<int> colours;  // the scenery, not a flat fill
        for (int y = 0; y < fly.h; y += 4)
            for (int x = fly.w * 2 / 5; x < fly.w; x += 4) {
                const unsigned char* p = fly.at(x, y);
                colours.insert((p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16));
            }
        EXPECT_GT(colours.size(), 20u) << "the track from above";

        // On "2": the number is up, in gold, above the car.
        EXPECT_EQ(r.camera[1].at("count"), "2");
        EXPECT_GT(two.Count(0.42f, 0.08f, 0.58f, 0.42f, Gold), 400) << "the 2 on screen";

        // Two seconds after the start, the chase view: the car in the middle of the lower half.
        const auto& c = r.camera[2];
        EXPECT_EQ(c.at("mode"), "TPS");
        EXPECT_EQ(c.at("live"), "1");
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(c.at("car").c_str(), "%f,%f,%f", &x, &y, &z), 3) << c.at("car");
        EXPECT_GT(z, 0) << "in front of the camera";
        EXPECT_GT(x, chase.w * 0.3f);
        EXPECT_LT(x, chase.w * 0.7f);
        EXPECT_GT(y, chase.h * 0.15f);
        EXPECT_LT(y, chase.h * 0.5f) << "in the lower half (y counts from the bottom)";
        // The minimap, top right: the light track line and the coloured car markers on it.
        const int track = chase.Count(0.8f, 0.18f, 0.98f, 0.52f, [](const unsigned char* p) {
            return p[0] > 150 && p[1] > 160 && p[2] > 180 && std::abs(p[0] - p[2]) < 70;
        });
        const int markers = chase.Count(0.8f, 0.18f, 0.98f, 0.52f, [](const unsigned char* p) {
            bool accent = p[2] > 200 && p[1] > 150 && p[0] < 90;
            bool warm = p[0] > 220 && p[1] > 80 && p[1] < 170 && p[2] < 80;
            return accent || warm;
        });
        EXPECT_GT(track, 250) << "the track picture";
        EXPECT_GT(markers, 10) << "the car markers";

        // The hood view looks over the bonnet: another picture from the same moment.
        EXPECT_EQ(r.camera[3].at("mode"), "FPS");
        float ex = 0, ey = 0, ez = 0;
        std::sscanf(r.camera[3].at("car").c_str(), "%f,%f,%f", &ex, &ey, &ez);
        EXPECT_LT(ez, 1.f) << "the camera sits on the car itself";
        EXPECT_GT(chase.Count(0.3f, 0.55f, 0.7f, 0.9f,
                              [&](const unsigned char* p) {
                                  const unsigned char* q = hood.px.data() + (p - chase.px.data());
                                  return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
                              }),
                  chase.w * chase.h / 40)
            << "the car's back is no longer in the middle of the picture";

        // The gauge boost: the blur softens the picture's outer parts from one frame to the next.
        EXPECT_EQ(r.camera[4].at("blur"), "on");
        const double before = pre.Sharpness(0.02f, 0.35f, 0.22f, 0.65f) + pre.Sharpness(0.78f, 0.55f, 0.98f, 0.75f);
        const double during = boost.Sharpness(0.02f, 0.35f, 0.22f, 0.65f) + boost.Sharpness(0.78f, 0.55f, 0.98f, 0.75f);
        EXPECT_LT(during, before * 0.85) << "sharpness " << before << " -> " << during;
    }
}

}  // namespace
