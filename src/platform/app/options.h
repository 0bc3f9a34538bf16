#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apex {

struct Options {
    bool headless = false;
    std::string profileDir;  // empty: the platform's user data folder
    std::string assetsDir;   // empty: "assets" next to the binary
    std::optional<uint64_t> seed;
    std::string scene = "Garage";
    std::string script;  // file, or "-" for standard input
    std::optional<long> frames;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool gles = false;     // --gles: draw through OpenGL ES 3.0, as a phone does
    bool unpaced = false;  // windowed: frames as fast as they come, not paced to the target (measuring)
    bool autoplay = false;
    bool testBuild = false;     // unlock every car and episode, show test tools
    bool sandbox = false;       // the handling test ground with one keyboard-driven car
    std::string sandboxScene;   // --sandbox SCENE: drive round a race scene instead
    int layout = 0;             // --layout N: which layout of that scene
    std::string car;            // --car PREFAB: the car to drive in the sandbox
    bool checkContent = false;  // --check-content: check every scene and prefab, then exit
    std::optional<int> level;   // --level ID: race this row of the level sheet
    bool help = false;
};

// Parses the command line; on failure returns false and explains in `error`.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string UsageText();

}  // namespace apex
