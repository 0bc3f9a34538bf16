// Entering races from the command line and from QA scripts, and reading a race's state.
#include <cstdio>
#include <ostream>

#include "platform/app/app.h"
#include "platform/app/console.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "progression/map_manager.h"
#include "race/ai_car_controller.h"
#include "race/game_mgr.h"
#include "race/game_play.h"

namespace apex {
namespace {

// Sets the level and loads its scene, as the loading screen does; any lock state.
std::string EnterLevel(long id, const char* source, bool now) {
    MapManager* mm = MapManager::Instance;
    if (!mm || mm->mapList.empty()) throw DataError(std::string(source) + ": no levels are loaded");
    const long n = static_cast<long>(mm->mapList.size());
    // Ids are positions in mapList: with 20 levels, 0 to 19 pass.
    if (id < 0 || id >= n)
        throw DataError(std::string(source) + " " + std::to_string(id) + ": no such level; levels are 0 to " +
                        std::to_string(n - 1));
    Map* m = mm->mapList[static_cast<size_t>(id)].get();
    if (m->Locked())
        Log::Info("test entry: level ", id, " is locked; raced anyway");
    else
        Log::Info("test entry: level ", id);
    // Has to be set before the load, because GamePlay::Start reads the raced level from currentMap
    // when the scene comes in.
    mm->currentMap = m;
    const std::string scene = std::to_string(m->sceneId);
    if (!SceneManager::SceneExists(scene))
        throw DataError(std::string(source) + " " + std::to_string(id) + ": map sheet row " + std::to_string(id) +
                        ": sceneid " + scene + " has no race scene");
    if (now)
        SceneManager::LoadSceneNow(scene);
    else
        SceneManager::LoadScene(scene);
    // The "level" command compares this name with the active scene to know when the load is
    // through.
    return scene;
}

std::string RaceLine() {
    GameMgr* mgr = GameMgr::Instance;
    GameControll* gc = mgr ? mgr->gameControll.get() : nullptr;
    if (!gc || !gc->playerAICarControll) throw ConsoleError("no race in progress");
    const AICarController* p = gc->playerAICarControll;
    const int laps = gc->map() ? gc->map()->lap : 1;
    // "over" is tested first because a finished race may have cleared start, as the tutorial's
    // GameOver does, and would otherwise read as "built".
    const char* state = gc->over ? "over" : gc->start ? "running" : "built";
    // millisecond is a fraction of a second: 1 minute, 23 seconds and 0.45 give 83.45. A finished
    // race reports its stored total instead.
    const float t = gc->over ? gc->alltime : static_cast<float>(gc->minute * 60 + gc->second) + gc->millisecond;
    char b[256];
    // lap counts from 0, so the first of 3 laps prints 1/3; the cap keeps a car past its last lap
    // at 3/3.
    std::snprintf(b, sizeof b, "mode=%s state=%s lap=%d/%d rank=%d/%zu time=%.2f active=%zu star=%d", gc->ModeName(),
                  state, std::min(p->lap + 1, laps), laps, p->rank, gc->cars.size(), static_cast<double>(t),
                  gc->activeCars.size(), gc->star);
    return b;
}

// The constant exists so that its initialiser runs at program start and registers the commands.
const bool kRegistered = [] {
    Console::Register("level", [](const std::string& rest, std::ostream&) {
        long id = -1;
        try {
            size_t used = 0;
            id = std::stol(rest, &used);
            // stol stops at the first character it cannot use: "12x" gives 12 with 2 of 3
            // characters read, and is refused. Text without a number throws and leaves id at -1,
            // so both end in the usage error.
            if (used != rest.size()) id = -1;
        } catch (const std::exception&) {
        }
        if (id < 0) throw ConsoleError("usage: level ID (a level number from 0)");
        std::string scene;
        try {
            scene = EnterLevel(id, "level", false);
        } catch (const DataError& e) {
            throw ConsoleError(e.what());
        }
        // Run until the scene is in and its race is built.
        for (int i = 0; i < 600; ++i) {
            Scene* s = SceneManager::GetActiveScene();
            GameMgr* mgr = GameMgr::Instance;
            // The name is compared so that a race still standing in a differently named scene does
            // not end the wait.
            if (s && s->name() == scene && mgr && mgr->gameControll && GamePlay::Instance) return;
            if (Device::quitRequested()) return;
            // The load only advances as frames run, so the command steps them itself, 600 at most.
            Console::StepFrames(1);
        }
        throw ConsoleError("level " + std::to_string(id) + ": the race was not built");
    });
    Console::Register("race", [](const std::string& rest, std::ostream& out) {
        if (!rest.empty()) throw ConsoleError("race takes no argument");
        out << RaceLine() << "\n";
    });
    Console::Register("autopilot", [](const std::string& rest, std::ostream&) {
        if (rest != "on" && rest != "off") throw ConsoleError("usage: autopilot on|off");
        // With a manager the switch can also hand over a car in mid-race; before one exists, only
        // the flag can be set.
        if (GameMgr::Instance)
            GameMgr::Instance->SetAutopilot(rest == "on");
        else
            GameMgr::autopilot = rest == "on";
    });
    App::AddSceneStartStep([](const Options& o) {
        // Set before the level is entered, so the flag already holds when the immediate load
        // brings in the race scene.
        GameMgr::autopilot = o.autoplay;
        if (o.level) EnterLevel(*o.level, "--level", true);
    });
    return true;
}();

}  // namespace
}  // namespace apex
