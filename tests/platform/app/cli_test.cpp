// The real executable, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.h"

namespace {

// Each test starts the built game as a child process through the RunGame helper, then checks its
// exit code and searches its printed text. Every run gets a throwaway profile, so no saved state
// passes from one to the next. A good run exits with 0, a bad argument or script with 2.
struct Result {
    int code;
    std::string out;
};

Result RunGame(const std::string& args, const std::string& stdinText = "") {
    std::string profile = std::filesystem::temp_directory_path() / ("apex-cli-" + std::to_string(::getpid()));
    std::string input = profile + "-stdin.txt";
    // Written even when the text is empty, so the game always has an input file to read.
    std::ofstream(input) << stdinText;
    apex::test::GameRun run = apex::test::RunGame("--profile " + profile + " " + args, input);
    std::filesystem::remove_all(profile);
    // The input file lies beside the profile folder, not in it, so it has to be removed
    // separately.
    std::filesystem::remove(input);
    return {run.code, run.output};
}

TEST(Executable, HeadlessFramesRunAndExitCleanly) {
    Result r = RunGame("--headless --frames 10 --seed 7");
    EXPECT_EQ(r.code, 0) << r.out;
}

// --frames caps a script too: the wait is cut short and the line after it never runs.
TEST(Executable, FramesBoundAScript) {
    Result r = RunGame("--headless --seed 7 --frames 20 --script -", "scene\nwait 2\nscene\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("stopping after 20 frames (--frames)"), std::string::npos) << r.out;
    size_t lines = 0;
    // Counts only lines that are exactly the scene's name: a hit must start the output or follow a
    // line break. The step of 7 is the length of "Garage" plus its line break.
    for (size_t at = 0; (at = r.out.find("Garage\n", at)) != std::string::npos; at += 7)
        lines += at == 0 || r.out[at - 1] == '\n';
    EXPECT_EQ(lines, 1u) << r.out;
}

TEST(Executable, HelpDocumentsEveryFlag) {
    Result r = RunGame("--help");
    EXPECT_EQ(r.code, 0);
    // This list is kept by hand, so a new flag must be added here to be covered.
    for (const char* flag : {"--headless", "--profile", "--assets", "--seed", "--scene", "--script", "--frames",
                             "--window", "--fullscreen", "--gles", "--unpaced", "--autoplay", "--help"})
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST(Executable, BadArgumentsAndScriptsExitWithCodeTwo) {
    struct Case {
        const char* args;
        const char* stdinText;
        const char* message;
    } cases[] = {
        {"--headless --frames -3", "", "--frames expects a non-negative integer, got \"-3\""},
        {"--headless --window 10x10", "", "--window expects WxH of at least 320x240"},
        {"--headless --bogus", "", "unknown option \"--bogus\""},
        {"--headless --gles", "", "--gles chooses the window's OpenGL; it cannot be combined with --headless"},
        {"--headless --unpaced", "", "--unpaced is for windowed runs"},
        {"--headless --scene Nowhere", "", "no scene named \"Nowhere\""},
        {"--headless --script -", "scene\nframes 2\nflip\n", "<stdin>:3: unknown command \"flip\""},
        {"--headless --script /nonexistent/script.txt", "", "cannot read script"},
    };
    // The checks don't stop the loop, so one wrong message still lets the remaining cases run.
    for (const Case& c : cases) {
        Result r = RunGame(c.args, c.stdinText);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(Executable, ScriptQueriesPrintOneLineEach) {
    Result r = RunGame("--headless --script -", "scene\nprefs NO_SUCH_KEY\nquit\n");
    EXPECT_EQ(r.code, 0) << r.out;
    // Searching for both answers as one string also proves their order and that nothing is printed
    // between them.
    EXPECT_NE(r.out.find("Garage\n<absent>\n"), std::string::npos) << r.out;
}

}  // namespace
