// Races in the real executable, headless: a level entered from the command line and run to its
// end by a script, its result read back from the profile, and the same seed giving the same race.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/game_env.h"
#include "support/run_game.h"

namespace apex {
namespace {

// Each test writes a script into its own temporary directory, starts the executable on a profile
// there, and judges the run by its exit code and printed text. A profile lasts as long as the
// directory, so a second Run under the same name sees what the first one stored, while another
// name starts empty. Lines cuts the output down to the lines that matter, so that two runs can be
// compared without their other logging. TearDown removes profiles, scripts and copied assets
// together.
class RaceEndToEnd : public ::testing::Test {
protected:
    std::string dir = test::MakeTempDir("race-e2e");
    void TearDown() override { std::filesystem::remove_all(dir); }
    test::GameRun Run(const std::string& profile, const std::string& args, const std::string& script) {
        const std::string file = dir + "/script.txt";
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // on disk before the game starts.
        std::ofstream(file) << script;
        return test::RunGame("--headless --profile " + dir + "/" + profile + " " + args + " --script " + file);
    }
    static std::string Lines(const std::string& out, const std::string& prefix) {
        std::string kept, line;
        std::istringstream in(out);
        // rfind with position 0 matches only at the start of the line. An empty prefix therefore
        // keeps every line, which the first test uses to walk the whole output.
        while (std::getline(in, line))
            if (line.rfind(prefix, 0) == 0) kept += line + "\n";
        return kept;
    }
};

TEST_F(RaceEndToEnd, ALevelRunToItsEndStoresItsResultInTheProfile) {
    auto r = Run("p", "--level 0 --seed 3 --autoplay",
                 "frames 1\nrace\nwait 300\nrace\nprefs STR_STAR0\nprefs STR_MAPLOCKED1\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("mode=Classics state=built lap=1/1 rank=4/4 time=0.00 active=4 star=0"), std::string::npos)
        << r.output;
    const std::string over = Lines(r.output, "mode=");
    ASSERT_NE(over.find("state=over"), std::string::npos) << r.output;
    // The last "star=" belongs to the finished race; the earlier race line still shows star=0. The
    // value is read as one digit, so "star=2" gives '2' - '0' = 2.
    const int star = over[over.rfind("star=") + 5] - '0';
    // The stored stars and the unlock survive into a new run on the same profile.
    auto again = Run("p", "", "prefs STR_STAR0\nprefs STR_BESTTIME0\nprefs STR_MAPLOCKED1\n");
    ASSERT_EQ(again.code, 0) << again.output;
    std::istringstream in(Lines(again.output, ""));
    std::string stars, best, locked;
    for (std::string line; std::getline(in, line);) {
        // Lines starting with "[" are log output. The first three other lines are the answers to
        // the three prefs commands, in script order.
        if (line.rfind("[", 0) == 0) continue;
        if (stars.empty())
            stars = line;
        else if (best.empty())
            best = line;
        else if (locked.empty())
            locked = line;
    }
    EXPECT_EQ(stars, std::to_string(star));
    EXPECT_GT(std::stof(best), 30.f);
    // One star is enough to unlock the next level; without a star it stays locked.
    EXPECT_EQ(locked, star > 0 ? "false" : "true");
}

TEST_F(RaceEndToEnd, TheSameSeedRepeatsTheRaceExactly) {
    const std::string script = "frames 1\nwait 40\nrace\nwait 300\nrace\n";
    // Separate profiles keep the first run's stored result from influencing the second, leaving
    // the seed as the shared input.
    auto a = Run("a", "--level 1 --seed 11 --autoplay", script);
    auto b = Run("b", "--level 1 --seed 11 --autoplay", script);
    ASSERT_EQ(a.code, 0) << a.output;
    ASSERT_EQ(b.code, 0) << b.output;
    EXPECT_EQ(Lines(a.output, "mode="), Lines(b.output, "mode="));
    EXPECT_EQ(Lines(a.output, "[info] race over"), Lines(b.output, "[info] race over"));
    // Without this, two runs that both failed to finish would compare equal as empty strings.
    EXPECT_NE(Lines(a.output, "[info] race over"), "");
}

TEST_F(RaceEndToEnd, LevelsFromAScriptOneAfterAnother) {
    auto r = Run("p", "--autoplay", "level 0\nrace\nawait */txtRank 20\nlevel 2\nrace\nfind txtLap\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string lines = Lines(r.output, "mode=");
    // One line for each race command, so neither level was skipped.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << r.output;
    EXPECT_NE(lines.find("state=built"), std::string::npos) << "each race is built before its start signal";
    EXPECT_NE(r.output.find("RaceKit/RaceHUD/GameInfoView/Root/LapGroup/txtLap"), std::string::npos) << r.output;
}

TEST_F(RaceEndToEnd, BadLevelsAndScriptsStopWithExitCode2) {
    auto r = Run("p", "--level 999", "race\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("levels are 0 to"), std::string::npos) << r.output;
    auto noRace = Run("p", "", "race\n");
    EXPECT_EQ(noRace.code, 2);
    // The 1 is the number of the script line that failed.
    EXPECT_NE(noRace.output.find(":1: no race in progress"), std::string::npos) << noRace.output;
    auto late = Run("p", "--level 0", "await */NoSuchThing 2\n");
    EXPECT_EQ(late.code, 2);
    EXPECT_NE(late.output.find(":1:"), std::string::npos) << late.output;
    auto twice = Run("p", "--level 0", "frames 3\nprint */Camera\n");
    EXPECT_EQ(twice.code, 2);
    EXPECT_NE(twice.output.find("active objects are named \"Camera\""), std::string::npos) << twice.output;
}

TEST_F(RaceEndToEnd, ALevelBreakingTheSetUpRulesIsRefusedNamingTheRowAndField) {
    namespace fs = std::filesystem;
    const std::string assets = dir + "/assets";
    // The sheet is edited in a copy, so the source tree's assets stay untouched.
    fs::copy(std::string(APEX_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
    const std::string sheet = assets + "/data/MapInfoConfigSheetSerializableSet.json";
    test::json j;
    std::ifstream(sheet) >> j;
    j.begin().value()[0]["levelindex"] = 9;
    std::ofstream(sheet) << j.dump();
    auto r = Run("p", "--assets " + assets + " --level 0", "frames 3\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("map sheet row 0 (scene 2): levelindex 9 is outside the scene's 2 layouts"),
              std::string::npos)
        << r.output;
    // The content check must refuse the same row without a level being entered.
    auto check = test::RunGame("--headless --profile " + dir + "/p --assets " + assets + " --check-content");
    EXPECT_EQ(check.code, 2);
    EXPECT_NE(check.output.find("map sheet row 0 (scene 2): levelindex 9"), std::string::npos) << check.output;
}

}  // namespace
}  // namespace apex
