// The real executable, headless: the boot puts the menu music on the context's music channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.h"

namespace {

// `script` is written as printf would expand it ("\\n" between commands) and read from stdin.
std::string RunScript(const std::string& script, int& rc) {
    std::string profile = (std::filesystem::temp_directory_path() / "apex-audio-e2e-XXXXXX").string();
    if (!mkdtemp(profile.data())) return {};
    std::string lines;
    for (size_t i = 0; i < script.size(); ++i) {
        const bool escape = script[i] == '\\' && i + 1 < script.size() && script[i + 1] == 'n';
        lines += escape ? '\n' : script[i];
        if (escape) ++i;
    }
    std::ofstream(profile + "/script.txt") << lines;
    auto run = apex::test::RunGame("--headless --profile " + profile + " --script -", profile + "/script.txt",
                                   /*withStderr=*/false);
    rc = run.code;
    std::filesystem::remove_all(profile);
    return run.output;
}

TEST(AudioEndToEnd, GarageBootPlaysTheMenuMusicHeadless) {
    int rc = 0;
    std::string out =
        RunScript("frames 3\\nget GameContext:AudioSource.clip\\nget GameContext:AudioSource.loop\\n", rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "BGM0\ntrue\n");
}

}  // namespace
