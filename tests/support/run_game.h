#pragma once
// Runs the real game binary and collects what it printed and its exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace apex::test {

struct GameRun {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// `stdinFile`, when given, is fed to the game's standard input.
inline GameRun RunGame(const std::string& args, const std::string& stdinFile = "") {
    GameRun r;
    std::string cmd = std::string(APEX_BINARY) + " " + args + (stdinFile.empty() ? "" : " < " + stdinFile) + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace apex::test
