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

// `stdinFile`, when given, is fed to the game's standard input; without `withStderr` the output
// is what the game printed on its standard output alone.
inline GameRun RunGame(const std::string& args, const std::string& stdinFile = "", bool withStderr = true) {
    GameRun r;
    std::string cmd = std::string(APEX_BINARY) + " " + args + (stdinFile.empty() ? "" : " < " + stdinFile) +
                      (withStderr ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace apex::test
