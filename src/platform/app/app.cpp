/*
 * Takes the process from its command line to an exit code. Callers first register factories, steps
 * and a tool, which gather in one shared AppState; Run then parses the options and opens the
 * profile, log, preferences and asset root in that order. After the startup steps it either takes
 * the tool's result or loads the boot scene and the chosen scene and hands over to Loop. Shutdown
 * steps, the loop reset and a last preferences save follow.
 */
#include "platform/app/app.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/app/asset_unpack.h"
#include "platform/app/console.h"
#include "platform/app/game_loop.h"
#include "platform/core/app_events.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"

namespace apex {
namespace {
struct AppState {
    Options options;
    std::string profile;
    std::function<std::unique_ptr<WindowBackend>()> windowFactory;
    std::vector<std::function<void(const Options&, const std::string&)>> startup;
    std::vector<std::function<void(const Options&)>> sceneStart;
    std::vector<std::function<void()>> shutdown;
    std::string bootScene;
    std::function<std::optional<int>(const Options&)> tool;
};
// A function-local static is built on first use, so a registration made during static
// initialisation finds it ready whatever the order of the source files.
AppState& A() {
    static AppState a;
    return a;
}

// Follows the /proc link to the running binary, so the assets folder is found whatever the working
// directory. If the link cannot be read, argv[0] is made absolute against the working directory
// instead.
std::string ExeDir(const char* argv0) {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) p = std::filesystem::absolute(argv0, ec);
    return p.parent_path().string();
}

bool PrepareProfile(const Options& o, std::string& dir, std::string& error) {
    if (!o.profileDir.empty()) {
        dir = o.profileDir;
    } else {
        char* p = SDL_GetPrefPath("ApexDrift", "ApexDrift");
        if (!p) {
            error = std::string("cannot find the user data folder: ") + SDL_GetError();
            return false;
        }
        // SDL allocates the returned path, so it is copied into dir before SDL_free releases it.
        dir = p;
        SDL_free(p);
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The result of create_directories is not consulted; what counts is that a folder is there
    // afterwards. This accepts one that already existed and rejects a path occupied by an ordinary
    // file.
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "cannot create the profile folder \"" + dir + "\"";
        return false;
    }
    return true;
}

int RunScript(const Options& o, const std::function<void()>& step) {
    if (o.script == "-") return Console::Run(std::cin, "<stdin>", step, std::cout, std::cerr);
    std::ifstream in(o.script);
    if (!in) {
        std::cerr << "error: cannot read script \"" << o.script << "\"\n";
        return 2;
    }
    return Console::Run(in, o.script, step, std::cout, std::cerr);
}

// One frame at the frame-rate target: headless runs and scripts step exactly this much.
float FixedFrame() { return 1.f / static_cast<float>(std::max(1, Device::targetFrameRate())); }

// Runs frames until a quit, the frame limit or the end of a script, and returns the exit code. A
// null window selects the headless branch, which returns on every path; with a window, a script is
// played first and the real-time loop comes after it.
int Loop(const Options& o, WindowBackend* window) {
    if (!window) {
        // Headless: a fixed frame interval, so a seed always gives the same run.
        // With --frames the whole run, script included, is at most that many frames.
        long done = 0;
        // The script and the loops below share this step and its count: with --frames 100, a
        // script that steps 40 frames leaves 60 to run.
        auto step = [&] {
            if (o.frames && done >= *o.frames) {
                // A script may go on calling step after the limit, so the message is logged just
                // on the call that first asks to quit.
                if (!Device::quitRequested()) Log::Info("stopping after ", *o.frames, " frames (--frames)");
                Device::Quit();
                return;
            }
            GameLoop::Step(FixedFrame());
            ++done;
        };
        if (!o.script.empty()) {
            int rc = RunScript(o, step);
            // A failed script or a quit ends the run at once. Without --frames the end of the
            // script is the end of the run; with it, the remaining frames are played below.
            if (rc != 0 || Device::quitRequested() || !o.frames) return rc;
        }
        if (o.frames) {
            while (done < *o.frames && !Device::quitRequested()) step();
            return 0;
        }
        while (!Device::quitRequested()) step();
        return 0;
    }
    if (!o.script.empty()) {
        // A script in a window (screenshots need real frames) steps fixed frames, as headless does.
        bool open = true;
        long done = 0;
        auto step = [&] {
            // Once open is false the window is no longer pumped, and later calls from the script
            // only repeat the quit request without stepping the game.
            if (open && !window->PumpEvents()) open = false;
            if (o.frames && done >= *o.frames) {
                if (!Device::quitRequested()) Log::Info("stopping after ", *o.frames, " frames (--frames)");
                open = false;
            }
            if (!open) {
                Device::Quit();
                return;
            }
            GameLoop::Step(FixedFrame());
            ++done;
        };
        int rc = RunScript(o, step);
        if (rc != 0 || Device::quitRequested() || !o.frames) return rc;
    }
    // Windowed: real time, paced to the frame-rate target (unless --unpaced).
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frames = 0;
    // Events are pumped on every round, in the background too, so the window's events are still
    // handled while no frames are stepped.
    while (!Device::quitRequested() && window->PumpEvents()) {
        if (AppEvents::inBackground()) {
            // Nothing to draw and nobody playing: wait for the way back at little cost.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Moving the mark forward keeps the time away out of the next dt; otherwise a minute
            // in the background would reach the game as one 60-second frame.
            last = Clock::now();
            continue;
        }
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        GameLoop::Step(dt);
        ++frames;
        if (o.frames && frames >= *o.frames) break;
        if (o.unpaced) continue;
        auto target = std::chrono::duration<double>(FixedFrame());
        // Measured from the start of this frame, so the step's own cost is taken off the wait: at
        // a target of 50 frames a second, a 5 ms step sleeps about 15 ms. The sleep itself is
        // counted in the next dt.
        auto spent = Clock::now() - now;
        if (spent < target) std::this_thread::sleep_for(target - spent);
    }
    return 0;
}
}  // namespace

const Options& App::options() { return A().options; }
const std::string& App::profileDir() { return A().profile; }
void App::SetWindowBackendFactory(std::function<std::unique_ptr<WindowBackend>()> f) {
    A().windowFactory = std::move(f);
}
void App::AddStartupStep(std::function<void(const Options&, const std::string&)> step) {
    A().startup.push_back(std::move(step));
}
void App::SetBootScene(std::string name) { A().bootScene = std::move(name); }
void App::AddShutdownStep(std::function<void()> step) { A().shutdown.push_back(std::move(step)); }
void App::AddSceneStartStep(std::function<void(const Options&)> step) { A().sceneStart.push_back(std::move(step)); }
void App::SetTool(std::function<std::optional<int>(const Options&)> tool) { A().tool = std::move(tool); }

int App::Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options& o = A().options;
    std::string error;
    if (!ParseOptions(args, o, error)) {
        std::cerr << "apexdrift: " << error << "\n";
        return 2;
    }
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    // The log and the preferences database both live in the profile folder, so it has to exist
    // before either is opened.
    if (!PrepareProfile(o, A().profile, error)) {
        std::cerr << "apexdrift: " << error << "\n";
        return 2;
    }
    const std::string logPath = A().profile + "/apexdrift.log";
    // A log file that cannot be opened is reported but does not stop the game.
    if (!Log::OpenFile(logPath)) std::cerr << "apexdrift: cannot write the log file " << logPath << "\n";

    // The player's profile is open before anything can read or write it.
    try {
        auto prefs = SqlitePrefs::Open(A().profile + "/prefs.sqlite");
        if (!prefs->damagedMovedTo().empty())
            std::cerr << "apexdrift: the saved profile was damaged; it was kept as \"" << prefs->damagedMovedTo()
                      << "\" and a new profile holds every entry that could still be read (see the log)\n";
        // The move empties prefs, so the damage report above has to be read first.
        PlatformPrefs::SetInstance(std::move(prefs));
    } catch (const PrefsOpenError& e) {
        std::cerr << "apexdrift: " << e.what() << "\n";
        Log::Error(e.what());
        Log::CloseFile();
        return 2;
    }

#ifdef __ANDROID__
    // The data sits in the APK; it is unpacked once per build into the app's own storage.
    if (o.assetsDir.empty()) {
        const char* internal = SDL_AndroidGetInternalStoragePath();
        const std::string root = std::string(internal ? internal : "") + "/assets";
        // The null test comes first, so a missing storage path never leads to an unpack into
        // "/assets". A negative result is a failure; 0 means the copy was already up to date and
        // goes on like a fresh one.
        if (!internal || AssetUnpacker::Unpack("", root, error) < 0) {
            Log::Error("assets: ", internal ? error : std::string("no internal storage: ") + SDL_GetError());
            Log::CloseFile();
            return 2;
        }
        Assets::SetRoot(root);
    } else {
        Assets::SetRoot(o.assetsDir);
    }
#else
    Assets::SetRoot(o.assetsDir.empty() ? ExeDir(argv[0]) + "/assets" : o.assetsDir);
#endif
    if (!std::filesystem::is_directory(Assets::Root())) {
        std::cerr << "apexdrift: no game data folder at \"" << Assets::Root() << "\" (see --assets)\n";
        return 2;
    }
    Screen::SetSize(o.windowWidth, o.windowHeight);
    // Without a chosen seed the clock supplies one. The line logged next records the seed in use,
    // so the same one can be given again.
    Random::Seed(o.seed ? *o.seed : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    Log::Info("Apex Drift starting: profile \"", A().profile, "\", assets \"", Assets::Root(), "\", seed ",
              Random::seed(), o.headless ? ", headless" : "");

    int rc = 0;
    // Declared outside the try block so that the window outlives the shutdown steps and
    // GameLoop::Reset, and is closed after them.
    std::unique_ptr<WindowBackend> window;
    try {
        for (auto& s : A().startup) s(o, A().profile);
        SceneLoader::Install();
        // The tool runs after the startup steps and the scene loader's installation, so it can use
        // both. An empty result means the game should run; a code skips the window and the scenes
        // but still passes through the shutdown below.
        std::optional<int> toolResult = A().tool ? A().tool(o) : std::nullopt;
        if (toolResult) {
            rc = *toolResult;
        } else {
            if (!o.headless) {
                if (!A().windowFactory) {
                    std::cerr << "apexdrift: this build has no window support; run with --headless\n";
                    return 2;
                }
                window = A().windowFactory();
                if (!window->Open(WindowSettings{o.windowWidth, o.windowHeight, o.fullscreen, o.gles}, error)) {
                    std::cerr << "apexdrift: cannot open the window: " << error << "\n";
                    return 2;
                }
            }
            if (!SceneLoader::Exists(o.scene)) {
                std::cerr << "apexdrift: no scene named \"" << o.scene << "\" in " << Assets::Root() << "/scenes\n";
                rc = 2;
            } else {
                if (!A().bootScene.empty()) {
                    if (!SceneLoader::Exists(A().bootScene))
                        throw DataError(Assets::Root() + "/scenes/" + A().bootScene +
                                        ".json: the boot scene is missing");
                    SceneManager::LoadSceneNow(A().bootScene);
                }
                SceneManager::LoadSceneNow(o.scene);
                // These steps look up objects in the loaded scene, as main's sandbox step does
                // with "RaceKit", so they have to follow the load and precede the first frame.
                for (auto& s : A().sceneStart) s(o);
                rc = Loop(o, window.get());
            }
        }
    } catch (const DataError& e) {
        // Bad data or arguments end with 2, while another std::exception ends with 1. A layout the
        // scene does not have, thrown by main's scene start step, arrives here.
        std::cerr << "apexdrift: " << e.what() << "\n";
        Log::Error(e.what());
        rc = 2;
    } catch (const std::exception& e) {
        std::cerr << "apexdrift: fatal: " << e.what() << "\n";
        Log::Error("fatal: ", e.what());
        rc = 1;
    }
    // Services go before the objects and layers they draw into, not in static destruction.
    for (auto it = A().shutdown.rbegin(); it != A().shutdown.rend(); ++it) {
        // Each step has its own try, so one that throws is logged and the remaining ones still
        // run; the exit code stays as it was.
        try {
            (*it)();
        } catch (const std::exception& e) {
            Log::Error("shutdown: ", e.what());
        }
    }
    try {
        GameLoop::Reset();
    } catch (const std::exception& e) {
        Log::Error("shutdown: ", e.what());
    }
    // Saving after the reset also catches entries written while the game is being torn down. The
    // instance is tested first because Instance() is needed for the save.
    if (PlatformPrefs::HasInstance()) PlatformPrefs::Instance().Save();
    if (window) window->Close();
    Log::Info("Apex Drift stopped (exit code ", rc, ")");
    Log::CloseFile();
    return rc;
}

}  // namespace apex
