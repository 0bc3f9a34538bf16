// The executable's start-up over a real profile folder and real assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/game_env.h"
#include "platform/app/options.h"
#include "support/run_game.h"

namespace apex {
namespace {
namespace fs = std::filesystem;

using test::GameRun;

// Two frames without a window are enough to boot and to run the short scripts used here.
GameRun RunGame(const std::string& args) { return test::RunGame("--headless --frames 2 " + args); }

// Gives each test its own folder with assets and a profile path. The profile folder is not created
// here, so a plain run also shows that the game can make it.
class AppBoot : public ::testing::Test {
protected:
    // The members are initialised in this order, so dir must stay above the two paths built from
    // it.
    std::string dir = test::MakeTempDir("boot");
    std::string assets = dir + "/assets", profile = dir + "/profile";
    void SetUp() override {
        const std::string src = std::string(APEX_SOURCE_DIR) + "/assets";
        fs::create_directories(assets);
        for (auto& e : fs::directory_iterator(src))
            if (e.path().filename() != "data")
                fs::create_directory_symlink(e.path(), assets + "/" + e.path().filename().string());
        // The data folder is copied while its neighbours are only linked, because some tests
        // overwrite a sheet and must not change the source tree.
        fs::copy(src + "/data", assets + "/data");
    }
    // Removing the folder deletes the links themselves, not the assets they point to.
    void TearDown() override { fs::remove_all(dir); }
    std::string Args() const { return "--assets " + assets + " --profile " + profile; }
};

TEST_F(AppBoot, ProfileSurvivesARestart) {
    ASSERT_EQ(RunGame(Args()).code, 0);
    // The unnamed stream closes at the end of the statement, so the script is on disk before the
    // game starts.
    std::ofstream(dir + "/check.txt") << "prefs STR_START\n";
    GameRun second = RunGame(Args() + " --script " + dir + "/check.txt");
    EXPECT_EQ(second.code, 0) << second.output;
    // The start counter stands at 1 after the first run and must read 2 now. The line breaks on
    // both sides keep a 2 inside some other number or message from matching.
    EXPECT_NE(second.output.find("\n2\n"), std::string::npos) << second.output;
}

// Whatever scene a run starts on, the boot has run and the managers exist.
TEST_F(AppBoot, EveryFirstSceneStartsAfterTheBoot) {
    std::ofstream(dir + "/check.txt") << "scene\nprefs STR_START\n";
    for (const char* first : {"Garage", "3", "Sandbox"}) {
        SCOPED_TRACE(first);
        // A fresh profile for each scene keeps the start counter at 1, which the expected output
        // depends on.
        fs::remove_all(profile);
        GameRun r = RunGame(Args() + " --scene " + first + " --script " + dir + "/check.txt");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("\n") + first + "\n1\n"), std::string::npos) << r.output;
    }
}

TEST_F(AppBoot, ABrokenSheetStopsWithExitCode2AndNamesTheField) {
    // Only defaultcoins has the wrong type; the other fields are valid, so the message must name
    // that one, along with the file and the row.
    std::ofstream(assets + "/data/PlayerConfigSheetSerializableSet.json")
        << R"({"PlayerConfigs": [{"defaultcoins": "lots", "defaultdiamond": 1, "defaultnos": 1, "defaultcoinsByAds": 1, "defaultnosByAds": 1}]})";
    GameRun r = RunGame(Args());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find(
                  assets +
                  "/data/PlayerConfigSheetSerializableSet.json: row 0: defaultcoins: expected an integer, got a text"),
              std::string::npos)
        << r.output;
}

TEST_F(AppBoot, ADamagedProfileIsKeptAsideAndTheGameStartsFresh) {
    fs::create_directories(profile);
    // 3000 bytes of '#' are no SQLite database. The size is used again below to prove that the
    // copy set aside is the original content.
    std::ofstream(profile + "/prefs.sqlite") << std::string(3000, '#');
    GameRun r = RunGame(Args());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("the saved profile was damaged"), std::string::npos) << r.output;
    // The part of the name after the prefix is left open, but there must be exactly one copy.
    int copies = 0;
    for (auto& e : fs::directory_iterator(profile))
        if (e.path().filename().string().rfind("prefs.sqlite.damaged-", 0) == 0) {
            ++copies;
            EXPECT_EQ(fs::file_size(e.path()), 3000u);
        }
    EXPECT_EQ(copies, 1);
}

TEST_F(AppBoot, AStoreThatCannotBeOpenedStopsWithExitCode2) {
    // Unlike a damaged file, this is not replaced with a fresh store: the run stops and the folder
    // stays where it was.
    fs::create_directories(profile + "/prefs.sqlite");  // a folder where the file belongs
    GameRun r = RunGame(Args());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("cannot open the preferences file"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(profile + "/prefs.sqlite"));
}

TEST(Options, TestBuildFlag) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--test-build", "--headless"}, o, error)) << error;
    EXPECT_TRUE(o.testBuild);
    // A separate Options object shows the default, untouched by the first parse.
    Options d;
    ASSERT_TRUE(ParseOptions({}, d, error));
    EXPECT_FALSE(d.testBuild);
    EXPECT_NE(UsageText().find("--test-build"), std::string::npos);
}

}  // namespace
}  // namespace apex
