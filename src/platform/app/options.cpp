/*
 * Turns the command line into an Options value. ParseOptions walks the arguments once, storing
 * flags and checking values as they come, then tests combinations after the loop, so a clash is
 * found whichever option came first. It stops at the first problem with false and a message in
 * error; by then some fields may already be set, so the options are of use only after true.
 * UsageText holds the help, including the console commands.
 */
#include "platform/app/options.h"

#include <charconv>

namespace apex {
namespace {
// Accepts only text that is a number to its last character: 12x fails though 12 was read, and out
// may hold that 12 by then. A space or plus sign in front fails too, as does overflow. A minus
// sign is allowed only for signed types, so -1 is refused here as a seed, while the signed options
// need their own range test.
template <class T>
bool ParseInt(const std::string& s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::string UsageText() {
    // Lists commands such as level and race, which work once Console::Register has added them;
    // Builtins alone does not.
    return "usage: apexdrift [options]\n"
           "\n"
           "  --headless          run without a window or sound (null renderer, silent audio)\n"
           "  --profile DIR       keep the player's profile (preferences, log) in DIR\n"
           "                      (default: the system's user data folder for ApexDrift)\n"
           "  --assets DIR        read game data from DIR (default: assets next to the binary)\n"
           "  --seed N            seed the random generator; headless runs repeat exactly for a seed\n"
           "  --scene NAME        start in scene NAME (default: Garage)\n"
           "  --script FILE|-     run console commands from FILE, or from standard input with -\n"
           "  --frames N          run N frames, then exit (a script's frames count)\n"
           "  --window WxH        window size in pixels (default 1280x720)\n"
           "  --fullscreen        start in full screen\n"
           "  --gles              draw through an OpenGL ES 3.0 context, as on a phone (same renderer)\n"
           "  --unpaced           in a window, draw frames as fast as they come instead of pacing\n"
           "                      them to the frame-rate target (for measuring the frame rate)\n"
           "  --autoplay          let the autopilot drive the player's car in races\n"
           "  --test-build        run as a test build: every car and episode unlocked (kept in the\n"
           "                      profile), test tools shown\n"
           "  --sandbox [SCENE]   drive a car on a flat test ground, or round race scene SCENE\n"
           "                      (arrows or WASD, Space drifts, R resets); not combined with --scene\n"
           "  --layout N          with --sandbox SCENE: start on layout N of the scene (default 0)\n"
           "  --car PREFAB        with --sandbox: drive this car prefab (default: the test car)\n"
           "  --check-content     load every scene and prefab, check what races rely on, then exit\n"
           "  --level ID          race level ID (a row of the level sheet) straight away, locked or not\n"
           "  --help              show this text\n"
           "\n"
           "Console commands (one per line, # starts a comment):\n"
           "  frames N | wait S | tap PATH | down PATH | up PATH | key NAME down|up | tilt X\n"
           "  autopilot on|off | print PATH | get PATH:Component.field | prefs KEY | scene\n"
           "  await PATH [SECONDS] | find NAME | level ID | race\n"
           "  screenshot FILE | clock YYYY-MM-DD HH:MM:SS | offscreen [safe PATH] | quit\n"
           "  PATH may be */NAME: the one active object named NAME\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool sceneGiven = false;
    bool layoutGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it starts with, which is what lets "--script -"
        // through. It advances the loop's own i, so the value is not read again as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--gles")
            o.gles = true;
        else if (a == "--unpaced")
            o.unpaced = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--test-build")
            o.testBuild = true;
        else if (a == "--sandbox") {
            o.sandbox = true;
            // The scene name is optional: the next argument is taken only if it is not empty and
            // does not start with a dash. In "--sandbox --car X" the scene stays unset and --car
            // is read as an option.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') o.sandboxScene = args[++i];
        } else if (a == "--check-content")
            o.checkContent = true;
        else if (a == "--car") {
            if (!value(o.car)) return false;
            // The comma operator sets error first and then returns false; the same form is used
            // below.
            if (o.car.empty()) return error = "--car needs a prefab name", false;
        } else if (a == "--layout") {
            if (!value(v)) return false;
            if (!ParseInt(v, o.layout) || o.layout < 0 || o.layout > 99)
                return error = "--layout expects a layout number from 0, got \"" + v + "\"", false;
            // Remembered apart from o.layout, because an explicit --layout 0 could not be told
            // from the default of 0.
            layoutGiven = true;
        } else if (a == "--level") {
            if (!value(v)) return false;
            int id = 0;
            if (!ParseInt(v, id) || id < 0)
                return error = "--level expects a level number from 0, got \"" + v + "\"", false;
            o.level = id;
        } else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--profile") {
            if (!value(o.profileDir)) return false;
            if (o.profileDir.empty()) return error = "--profile needs a folder", false;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return false;
            if (o.assetsDir.empty()) return error = "--assets needs a folder", false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
            if (o.scene.empty()) return error = "--scene needs a name", false;
            sceneGiven = true;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
            if (o.script.empty()) return error = "--script needs a file or -", false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint64_t s;
            if (!ParseInt(v, s)) return error = "--seed expects a non-negative integer, got \"" + v + "\"", false;
            o.seed = s;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long n;
            if (!ParseInt(v, n) || n < 0)
                return error = "--frames expects a non-negative integer, got \"" + v + "\"", false;
            o.frames = n;
        } else if (a == "--window") {
            if (!value(v)) return false;
            // Splits at the first x: 1280x720 gives 1280 and 720, while 1280x720x2 fails because
            // 720x2 is not a whole number. Each side also has an upper limit of 16384.
            size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 320 ||
                h < 240 || w > 16384 || h > 16384)
                return error = "--window expects WxH of at least 320x240, got \"" + v + "\"", false;
            o.windowWidth = w;
            o.windowHeight = h;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
    }
    // A --level given with --sandbox gets this message and not one from the sandbox tests, because
    // this check runs first.
    if (o.level && (o.sandbox || sceneGiven))
        return error = "--level starts its own scene; it cannot be combined with --scene or --sandbox", false;
    if (o.sandbox) {
        if (sceneGiven) return error = "--sandbox drives on its own ground; it cannot be combined with --scene", false;
        // The sandbox sets the start scene here: a bare --sandbox gives the name Sandbox,
        // "--sandbox X" gives X. The test above has already refused a --scene that this would
        // overwrite.
        o.scene = o.sandboxScene.empty() ? "Sandbox" : o.sandboxScene;
    }
    if (o.unpaced && o.headless)
        return error = "--unpaced is for windowed runs (headless frames are never paced)", false;
    // Tests the scene name and not o.sandbox, so a bare --sandbox with --layout 1 is refused too.
    if (layoutGiven && o.sandboxScene.empty()) return error = "--layout goes with --sandbox SCENE", false;
    if (!o.car.empty() && !o.sandbox) return error = "--car goes with --sandbox", false;
    if (o.gles && o.headless)
        return error = "--gles chooses the window's OpenGL; it cannot be combined with --headless", false;
    return true;
}

}  // namespace apex
