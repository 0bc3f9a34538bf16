/*
 * Checks race content by building the prefabs and scenes and gathering problems as lines of text,
 * so one run can report many of them. CheckAllContent goes through the prefabs, then the scenes,
 * passing race scenes to CheckRaceScene and keeping their layout and path counts and the names of
 * the opponent templates. The map sheet comes last because its rows are held against those counts
 * and names. A DataError becomes one more line and costs no more than the file or sheet section it
 * came from.
 */
#include "race/content_check.h"

#include "race/track_hazards.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "cameras/camera_content.h"
#include "core/game_context.h"
#include "core/game_data.h"
#include "core/tags.h"
#include "platform/core/reflection.h"
#include "platform/core/scene.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/level.h"
#include "race/race_setup.h"
#include "ui/text_luanger_manager.h"
#include "race/track_builder.h"
#include "race/waypoints.h"

namespace apex {
namespace {

// The roots share one result vector. The pointers still belong to the scene, so callers copy
// counts or names out before it goes away.
template <class T>
std::vector<T*> FindAll(const Scene& scene) {
    std::vector<T*> out;
    for (auto& r : scene.roots()) r->GetComponentsInChildren<T>(out, true);
    return out;
}

// "Guide" and "12" pass, "12b" does not. The empty name needs its own test, because
// find_first_not_of returns npos for it as well. Sheet scene ids are later looked up as plain
// decimal text, so a scene must be named without leading zeros to be found.
bool IsRaceScene(const std::string& name) {
    return name == "Guide" || (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos);
}

}  // namespace

std::vector<std::string> CheckRaceScene(const Scene& scene) {
    std::vector<std::string> problems;
    auto fail = [&](const std::string& where, const std::string& what) {
        problems.push_back("scene " + scene.name() + ": " + where + ": " + what);
    };
    auto ranks = FindAll<RankWaypointsContainer>(scene);
    auto paths = FindAll<AIWaypointsContainer>(scene);
    auto levels = FindAll<Level>(scene);
    // The checks below measure against one set of rank waypoints, so there is nothing to compare
    // with when the count is not one.
    if (ranks.size() != 1) {
        fail("RankWaypointsContainer", "expected exactly one, found " + std::to_string(ranks.size()));
        return problems;
    }
    const auto& wps = ranks[0]->waypoints;
    const int n = static_cast<int>(wps.size());
    if (n < 2) fail(ranks[0]->gameObject()->Path(), "needs at least 2 rank waypoints, has " + std::to_string(n));
    if (paths.empty()) fail("AIWaypointsContainer", "a race scene needs at least one AI path");
    if (levels.empty()) fail("Level", "a race scene needs at least one layout");
    for (size_t i = 0; i < wps.size(); ++i)
        if (!wps[i]) fail(ranks[0]->gameObject()->Path(), "waypoint " + std::to_string(i) + " is missing");
    // The allowed gap between an AI path point and its rank waypoint: the width of the first track
    // builder, or 14 when the scene has none.
    float roadWidth = 14.f;
    if (auto builders = FindAll<TrackBuilder>(scene); !builders.empty()) roadWidth = builders[0]->roadWidth;

    for (Level* level : levels) {
        const std::string where = level->gameObject()->Path();
        // GameStart puts opponents on the grid from slot 0 up and the player on slot 7, so a gap
        // in the numbering would leave a car without a place.
        for (int i = 0; i < Level::kGridSize; ++i)
            if (!level->gameObject()->Find("StartPoint/" + std::to_string(i)))
                fail(where, "no grid point StartPoint/" + std::to_string(i));
        if (!level->gameObject()->Find("START/Font_GO")) fail(where, "no START/Font_GO");
        // Valid indices run from 0 to n - 1: with 20 waypoints 19 passes and 20 is reported.
        auto index = [&](const char* field, int v) {
            if (v < 0 || v >= n) {
                fail(where, std::string(field) + " " + std::to_string(v) + " is outside the " + std::to_string(n) +
                                " rank waypoints");
                return false;
            }
            return true;
        };
        // A single & evaluates the three calls where && would stop at the first failure, so three
        // bad fields give three lines.
        bool ok = index("startRank", level->startRank) & index("currentRankWayPoint", level->currentRankWayPoint) &
                  index("showEndPos", level->showEndPos);
        if (!ok || n < 2) continue;
        // Every car starts on its AI path at index startRank: the paths must be numbered like
        // the rank waypoints around it.
        for (AIWaypointsContainer* p : paths) {
            const auto& pts = p->waypoints;
            // A path with 5 points has indices 0 to 4, so a startRank of 5 already fails.
            if (static_cast<int>(pts.size()) <= level->startRank) {
                fail(p->gameObject()->Path(), "has no point " + std::to_string(level->startRank) + " (startRank of " + where + ")");
                continue;
            }
            // The neighbours are compared too, since a path numbered in the opposite direction can
            // agree at startRank and still be wrong on both sides.
            for (int k = -1; k <= 1; ++k) {
                // Adding n keeps the left side of % from going negative. With n = 20, startRank 0
                // and k = -1 give 19, and startRank 19 and k = 1 wrap to 0.
                int i = (level->startRank + k + n) % n;
                if (i >= static_cast<int>(pts.size()) || !pts[i] || !wps[i]) continue;
                float d = Vector3::Distance(pts[i]->position(), wps[i]->position());
                if (d > roadWidth)
                    fail(p->gameObject()->Path(), "point " + std::to_string(i) + " is " + std::to_string(static_cast<int>(d)) +
                                                      " m from rank waypoint " + std::to_string(i) +
                                                      "; AI paths must be numbered like the rank waypoints");
            }
        }
    }
    for (auto& p : CheckDrivingContent(scene)) problems.push_back(p);
    return problems;
}

std::vector<std::string> CheckAllContent() {
    std::vector<std::string> problems;
    namespace fs = std::filesystem;
    // Runs `fn` on the name of each JSON file in a folder. The error_code overload makes a folder
    // that cannot be opened an empty list instead of an exception, and sorting keeps the report in
    // the same order whatever the directory order is.
    auto each = [&](const char* folder, auto&& fn) {
        std::error_code ec;
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(Assets::Path(folder), ec))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
        std::sort(names.begin(), names.end());
        for (auto& n : names) {
            try {
                fn(n);
            } catch (const DataError& e) {
                problems.push_back(e.what());
            }
        }
    };
    std::map<std::string, RaceSceneShape> shapes;  // race scene -> its layouts and AI paths
    std::vector<std::string> opponentTemplates;
    each("prefabs", [&](const std::string& n) {
        GameObject* p = Prefabs::Get(n);
        if (p && p->GetComponent<VehicleController>() && p->CompareTag(Tag::Player))
            for (auto& m : CheckCarCameraMount(*p)) problems.push_back(m);
    });
    each("scenes", [&](const std::string& n) {
        auto scene = SceneLoader::Build(n);
        if (IsRaceScene(n)) {
            for (auto& p : CheckRaceScene(*scene)) problems.push_back(p);
            for (auto& p : CheckRaceCameras(*scene)) problems.push_back(p);
            shapes[n] = {static_cast<int>(FindAll<Level>(*scene).size()),
                         static_cast<int>(FindAll<AIWaypointsContainer>(*scene).size())};
        }
        // Done for scenes of every kind, since the game context need not sit in a race scene.
        // Names are copied because the built scene does not outlive this call.
        for (GameContext* c : FindAll<GameContext>(*scene))
            for (auto& t : c->AICars)
                if (t) opponentTemplates.push_back(t->name);
    });
    // The levels of the map sheet race on layouts that exist, against opponents that have cars.
    try {
        GameDataGet data;
        const auto& maps = data.MapInfoConfigs();
        const size_t names = TextSheets::Load("AiCarNameSheetSerializableSet", "AiCarNames").size();
        const auto& ais = data.AiCarInfoConfigs();
        for (size_t i = 0; i < maps.size(); ++i) {
            const std::string scene = std::to_string(maps[i].sceneid);
            auto it = shapes.find(scene);
            if (it == shapes.end()) {
                problems.push_back("map " + std::to_string(i) + ": sceneid " + scene + " has no race scene");
                continue;
            }
            LevelPlan plan;
            plan.sceneId = maps[i].sceneid;
            plan.levelindex = maps[i].levelindex;
            plan.mode = maps[i].mode;
            // An id without a sheet row still enters the plan, under a placeholder name, so the
            // plan keeps its number of opponents and the text names the missing row.
            for (int id : maps[i].aiInfoId) {
                auto ai = std::find_if(ais.begin(), ais.end(), [&](const auto& a) { return a.id == id; });
                plan.opponents.emplace_back(id, ai == ais.end() ? "<no AI sheet row " + std::to_string(id) + ">" : ai->carname);
            }
            for (auto& p : CheckLevelSetup(plan, static_cast<int>(i), it->second, names, &opponentTemplates))
                problems.push_back(p);
        }
        // Covers sheet rows that no map uses yet as well. GameStart looks a template up by this
        // car name and throws when there is none.
        for (const auto& ai : data.AiCarInfoConfigs())
            if (std::find(opponentTemplates.begin(), opponentTemplates.end(), ai.carname) == opponentTemplates.end())
                problems.push_back("opponent car \"" + ai.carname + "\" has no template in the game context's AICars");
    } catch (const DataError& e) {
        problems.push_back(e.what());
    }
    return problems;
}

}  // namespace apex
