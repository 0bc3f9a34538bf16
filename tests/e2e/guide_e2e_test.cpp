// The tutorial in the real executable, headless, from a fresh install: the main menu's tutorial
// button, the arrow layout, each lesson passed by the input it asks for, the laps finished by
// the autopilot between prompts, and the garage with the tutorial recorded and nothing paid.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/game_env.h"
#include "support/run_game.h"

namespace apex {
namespace {

class GuideEndToEnd : public ::testing::Test {
protected:
    std::string dir = test::MakeTempDir("guide-e2e");
    void TearDown() override { std::filesystem::remove_all(dir); }
    test::GameRun Run(const std::string& script) {
        const std::string file = dir + "/script.txt";
        std::ofstream(file) << script;
        return test::RunGame("--headless --seed 4 --profile " + dir + "/p --script " + file);
    }
    static std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
        std::vector<std::string> kept;
        std::string line;
        std::istringstream in(out);
        while (std::getline(in, line))
            if (line.rfind(prefix, 0) == 0) kept.push_back(line);
        return kept;
    }
};

TEST_F(GuideEndToEnd, FreshInstallTutorialByArrowsEndsInTheGarageWithNothingPaid) {
    const std::string prompt = "await GuideKit/GuideView/Root/PromptBox 120\n";
    auto r =
        Run("frames 5\n"
            "prefs STR_GUIDE_ED\nprefs STR_COINS\nprefs STR_TICKETS\nprefs STR_NOS\n"
            "print */imgGuideNew\n"
            "tap */btnGuide\n"
            "await GuideKit/GuideView/Root/imgSelectControll 30\n"
            "guide\n"
            "tap GuideKit/GuideView/Root/imgSelectControll/Box/btnA\n" +
            prompt +
            "guide\n"
            "tap */btnSteerRight\n"
            "guide\n"
            "autopilot on\n" +
            prompt +
            "guide\n"
            "autopilot off\n"
            "tap */btnBrakeA1\n"
            "guide\n"
            "autopilot on\n" +
            prompt +
            "guide\n"
            "autopilot off\n"
            // A brake alone brakes normally and keeps the drift prompt.
            "tap */btnBrakeA1\n"
            "guide\n"
            "down */btnSteerLeft\ndown */btnBrakeA1\nup */btnBrakeA1\nup */btnSteerLeft\n"
            "guide\n"
            "autopilot on\n" +
            prompt +
            "guide\n"
            "tap */btnFullA1\n" +
            prompt +
            "guide\n"
            "tap */btnFullA1\n"
            "guide\n"
            "await Canvas 300\n"
            "scene\n"
            "prefs STR_GUIDE_ED\nprefs STR_CONTROL\nprefs STR_COINS\nprefs STR_TICKETS\nprefs STR_NOS\n"
            // The garage screen opens.
            "await Canvas/CarsView/Root 10\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> steps = {
        "step=choose layout=tilt frozen=1",  "step=steer layout=arrows frozen=1",
        "step=none layout=arrows frozen=0",  "step=brake layout=arrows frozen=1",
        "step=none layout=arrows frozen=0",  "step=drift layout=arrows frozen=1",
        "step=drift layout=arrows frozen=1", "step=none layout=arrows frozen=0",
        "step=nitro layout=arrows frozen=1", "step=nitro-again layout=arrows frozen=1",
        "step=none layout=arrows frozen=0"};
    EXPECT_EQ(Lines(r.output, "step="), steps) << r.output;
    EXPECT_EQ(Lines(r.output, "Garage"), std::vector<std::string>{"Garage"}) << r.output;
    // Before and after: the flag, the saved layout, and three balances that did not move.
    std::vector<std::string> prefs;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        if (line == "<absent>" || line == "true" || line == "false" || (!line.empty() && std::isdigit(line[0])))
            prefs.push_back(line);
    ASSERT_EQ(prefs.size(), 9u) << r.output;
    EXPECT_EQ(prefs[0], "<absent>");
    EXPECT_EQ(prefs[4], "true");
    EXPECT_EQ(prefs[5], "1") << "the arrow layout is saved";
    EXPECT_EQ(prefs[6], prefs[1]) << "coins";
    EXPECT_EQ(prefs[7], prefs[2]) << "diamonds";
    EXPECT_EQ(prefs[8], prefs[3]) << "nitro";
    EXPECT_EQ(Lines(r.output, "active="), std::vector<std::string>{"active=1"})
        << "the tutorial button calls a new player";
}

}  // namespace
}  // namespace apex
