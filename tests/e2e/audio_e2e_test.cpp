// The real executable, headless: the boot puts the menu music on the context's music channel.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string RunScript(const std::string& script, int& rc) {
    std::string profile = (std::filesystem::temp_directory_path() / "apex-audio-e2e-XXXXXX").string();
    if (!mkdtemp(profile.data())) return {};
    std::string cmd = "printf '" + script + "' | " + APEX_BINARY + " --headless --profile " + profile +
                      " --script - 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 256> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
    rc = p ? WEXITSTATUS(pclose(p)) : -1;
    std::filesystem::remove_all(profile);
    return out;
}

TEST(AudioEndToEnd, GarageBootPlaysTheMenuMusicHeadless) {
    int rc = 0;
    std::string out = RunScript("frames 3\\nget GameContext:AudioSource.clip\\nget GameContext:AudioSource.loop\\n", rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "BGM0\ntrue\n");
}

}  // namespace
