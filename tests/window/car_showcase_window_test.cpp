// Every car template drawn in a real window: a showcase scene in the test's own asset folder
// (it is no scene of the game) holds all of them on a floor. Set APEX_KEEP_SHOTS=DIR to keep the
// pictures for a look.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Picks the prefabs whose file name starts with one of the two prefixes. Directory order is
// unspecified, so the names are sorted to give each car the same place on every run.
std::vector<std::string> Templates() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(std::string(APEX_SOURCE_DIR) + "/assets/prefabs")) {
        const std::string n = e.path().stem().string();
        if (n.rfind("Car_", 0) == 0 || n.rfind("AI_", 0) == 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// WriteScene puts a scene file into the test's asset folder, and Shoot runs the game on it and
// returns the picture as RGB bytes.
class CarShowcase : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / "apex_car_showcase";
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/scenes");
        // Sprites and fonts for the opponents' name tags.
        for (const char* sub : {"data", "prefabs", "audio", "sprites", "fonts"})
            fs::copy(std::string(APEX_SOURCE_DIR) + "/assets/" + sub, dir / "assets" / sub, fs::copy_options::recursive);
        // The boot scene loads before the test's own.
        fs::copy_file(std::string(APEX_SOURCE_DIR) + "/assets/scenes/Boot.json", dir / "assets/scenes/Boot.json");
    }
    // Players in the front row, opponents behind, on a grey floor under the sun.
    void WriteScene(const std::string& name, bool withCars) {
        Json objects = Json::array();
        objects.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 9, 17}}, {"rotation", {28, 180, 0}},
                           {"components", {{{"type", "Camera"}, {"fieldOfView", 55}, {"backgroundColor", {0.55, 0.7, 0.9, 1}}}}}});
        // The brace depth matters: the innermost pair is a key and value, the next level makes an
        // object, and the outer one makes the array of components.
        objects.push_back({{"name", "Sun"}, {"rotation", {45, 150, 0}}, {"components", {{{"type", "Light"}}}}});
        // The ground has a collider but no mesh, and the floor has a mesh but no collider. The box
        // is 1 thick and centred at -0.5, so its top lies at height 0, level with the floor.
        objects.push_back({{"name", "Ground"}, {"layer", "Scene"}, {"position", {0, -0.5, 0}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}});
        objects.push_back({{"name", "Floor"},
                           {"components", {{{"type", "MeshRenderer"}, {"mesh", {{"kind", "plane"}, {"size", {200, 200}}}},
                                            {"material", {{"colors", {{"_DiffuseColor", {0.5, 0.5, 0.52, 1}}}}}}}}}});
        // Without cars the scene is otherwise identical, so any clear difference between the two
        // pictures comes from the cars.
        if (withCars) {
            int players = 0, ai = 0;
            for (const std::string& t : Templates()) {
                const bool player = t.rfind("Car_", 0) == 0;
                // Each row has its own counter, so both start at 0 and are centred on x = 0. The 8
                // players run from -3.5 * 2.6 = -9.1 to 9.1, the 10 opponents from -11.7 to 11.7.
                const int i = player ? players++ : ai++;
                const int count = player ? 8 : 10;
                objects.push_back({{"name", t}, {"prefab", t},
                                   {"position", {(i - (count - 1) / 2.0) * 2.6, 0.05, player ? 3.0 : -4.0}},
                                   {"rotation", {0, 30, 0}}});
            }
        }
        std::ofstream(dir / "assets/scenes" / (name + ".json")) << Json{{"name", name}, {"objects", objects}}.dump(1);
    }
    // Returns an empty vector when the picture cannot be read, so the caller has to check for
    // that. The checks here are EXPECTs because a fatal assertion needs a function returning void.
    std::vector<unsigned char> Shoot(const std::string& scene, int& w, int& h) {
        const fs::path png = dir / (scene + ".png");
        std::ofstream(dir / "s.txt") << "frames 90\nscreenshot " << png.string() << "\n";
        auto [code, out] = apex::test::RunGame("--window 640x360 --assets " + (dir / "assets").string() + " --profile " +
                               (dir / "profile").string() + " --scene " + scene + " --script " + (dir / "s.txt").string());
        EXPECT_EQ(code, 0) << out;
        // A run can log an error and still exit with 0, so the output is searched too.
        EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
        int c = 0;
        unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &c, 3);
        std::vector<unsigned char> v;
        if (!px) return v;
        v.assign(px, px + w * h * 3);
        stbi_image_free(px);
        // The folder must already exist, as copy_file throws otherwise.
        if (const char* keep = std::getenv("APEX_KEEP_SHOTS")) fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
        return v;
    }
    fs::path dir;
};

TEST_F(CarShowcase, EveryTemplateDrawsInARealWindow) {
    // The row widths in WriteScene assume 8 players and 10 opponents. Change them together with
    // this number.
    ASSERT_EQ(Templates().size(), 18u);
    WriteScene("Cars", true);
    WriteScene("Empty", false);
    int w = 0, h = 0, we = 0, he = 0;
    auto cars = Shoot("Cars", w, h);
    auto empty = Shoot("Empty", we, he);
    ASSERT_FALSE(cars.empty());
    // Both pictures are read with the same index below, so they must be equally large.
    ASSERT_EQ(cars.size(), empty.size());
    // Each third of the picture holds cars of both rows: every part of it is covered somewhat.
    for (int third = 0; third < 3; ++third) {
        long changed = 0, total = 0;
        // The top third of the picture is left out. At 640x360 the first strip is 213 pixels wide
        // and 240 high, so more than 51120 / 20 = 2556 of its pixels must change.
        for (int y = h / 3; y < h; ++y)
            for (int x = third * w / 3; x < (third + 1) * w / 3; ++x, ++total) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 3;
                int d = std::abs(cars[i] - empty[i]) + std::abs(cars[i + 1] - empty[i + 1]) + std::abs(cars[i + 2] - empty[i + 2]);
                // The sum over three channels must pass 30, so a shift of 10 in each channel does
                // not count as a car.
                changed += d > 30;
            }
        EXPECT_GT(changed, total / 20) << "third " << third << ": too few car pixels";
    }
}

}  // namespace
