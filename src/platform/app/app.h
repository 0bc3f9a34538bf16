#pragma once
// The executable's life: options, profile folder, services, first scene, the loop, shutdown.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/options.h"
#include "platform/render/window.h"

namespace apex {

class App {
public:
    // Returns the process exit code: 0 normal, 2 bad input (options, data, script).
    static int Run(int argc, char** argv);
    static const Options& options();
    static const std::string& profileDir();

    static void SetWindowBackendFactory(std::function<std::unique_ptr<WindowBackend>()> f);
    // Services that need the profile folder or options hook in here (preferences, SDKs, ...).
    static void AddStartupStep(std::function<void(const Options&, const std::string& profileDir)> step);
    // A scene loaded before the first scene of every run (whatever --scene names): what lives
    // for the whole run is set up there.
    static void SetBootScene(std::string name);
    // Runs at exit, last added first, while the scene, renderer and 2D layers still exist.
    static void AddShutdownStep(std::function<void()> step);
    // Runs once the first scene is active (the sandbox puts its car in here).
    static void AddSceneStartStep(std::function<void(const Options&)> step);
    // A command-line tool that runs instead of the game when it returns an exit code.
    static void SetTool(std::function<std::optional<int>(const Options&)> tool);
};

}  // namespace apex
