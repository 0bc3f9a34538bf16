// The game binary in a real window: a QA script takes a screenshot of a scene from a file.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.h"

namespace {

using apex::test::GameRun;
using apex::test::RunGame;

// Gives each test a fresh asset folder with its own scene and turns a script text into the game's
// command line.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / "apex_app_window";
        // Wiping the folder keeps a picture from an earlier run from passing as a new one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "assets/scenes");
        // The game's data (SDK settings, sheets) and what the boot loads (its scene, the context's
        // prefabs and their looks) come along; only the scene shot is the test's own.
        const std::string shipped = std::string(APEX_SOURCE_DIR) + "/assets";
        std::filesystem::copy(shipped + "/data", dir / "assets/data", std::filesystem::copy_options::recursive);
        // The other folders are linked instead of copied. The scenes folder must stay a real one,
        // because a link would send Shot.json into the source tree.
        for (auto& e : std::filesystem::directory_iterator(shipped))
            if (e.is_directory() && e.path().filename() != "data" && e.path().filename() != "scenes")
                std::filesystem::create_directory_symlink(e.path(), dir / "assets" / e.path().filename());
        std::filesystem::copy_file(shipped + "/scenes/Boot.json", dir / "assets/scenes/Boot.json");
        std::ofstream(dir / "assets/scenes/Shot.json") << R"({ "name": "Shot", "objects": [
          { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
            "components": [ { "type": "Camera", "backgroundColor": [0, 1, 0, 1] } ] },
          { "name": "Box", "components": [ { "type": "MeshRenderer", "mesh": { "kind": "box", "size": [2, 2, 2] },
            "material": { "shader": "Unlit", "colors": { "_DiffuseColor": [1, 0, 0, 1] } } } ] } ] })";
    }
    // Each call overwrites s.txt, so run the game with the returned line before calling this
    // again.
    std::string Args(const std::string& script) {
        std::ofstream(dir / "s.txt") << script;
        return "--window 320x240 --assets " + (dir / "assets").string() + " --profile " + (dir / "profile").string() +
               " --scene Shot --script " + (dir / "s.txt").string();
    }
    std::filesystem::path dir;
};

TEST_F(GameWindow, ScriptScreenshotWritesTheRenderedFrame) {
    const std::string png = (dir / "shot.png").string();
    GameRun r = RunGame(Args("frames 2\nscreenshot " + png + "\n"));
    ASSERT_EQ(r.code, 0) << r.output;
    int w = 0, h = 0, c = 0;
    // The 4 asks for RGBA whatever the file holds, which is why the offsets below step by 4. The
    // file's own channel count goes into c.
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &c, 4);
    ASSERT_NE(px, nullptr) << r.output;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Offset (y * width + x) * 4 plus the channel: the middle pixel's red byte is (120 * 320 +
    // 160) * 4 = 154240.
    EXPECT_EQ(px[(120 * w + 160) * 4 + 0], 255);  // the unlit red box in the middle
    EXPECT_EQ(px[(2 * w + 2) * 4 + 1], 255);      // green clear colour in the corner
    stbi_image_free(px);
}

TEST_F(GameWindow, BadScreenshotPathFailsTheScriptLine) {
    GameRun r = RunGame(Args("frames 1\nscreenshot " + (dir / "shot.bmp").string() + "\n"));
    EXPECT_EQ(r.code, 2) << r.output;
    // The screenshot command is the script's second line, so the message has to point there and
    // name the extension it wants.
    EXPECT_NE(r.output.find("s.txt:2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(".png"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.bmp"));
}

// This run needs no scene of its own, so it reads the shipped assets directly. It must end with
// code 2, mention the command and write no picture.
TEST(GameHeadless, ScreenshotWithoutAWindowSaysWhy) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "apex_app_headless";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "s.txt") << "screenshot " << (dir / "x.png").string() << "\n";
    GameRun r = RunGame("--headless --assets " + std::string(APEX_SOURCE_DIR) + "/assets --profile " +
                        (dir / "p").string() + " --script " + (dir / "s.txt").string());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("screenshot"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

}  // namespace
