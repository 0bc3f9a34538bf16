#include "race/race_setup.h"

#include "core/game_context.h"
#include "progression/map.h"

namespace apex {

std::vector<std::string> CheckLevelSetup(const Map& m, int row, const RaceSceneShape& scene, size_t racerNames,
                                         const GameContext* context) {
    std::vector<std::string> out;
    const std::string where = "map sheet row " + std::to_string(row) + " (scene " + std::to_string(m.sceneId) + ")";
    const size_t n = m.aiCars.size();
    if (n > 7) out.push_back(where + ": aiCars: " + std::to_string(n) + " opponents, the grid holds at most 7");
    if (racerNames < n)
        out.push_back(where + ": aiCars: " + std::to_string(n) + " opponents but only " + std::to_string(racerNames) +
                      " AI racer names");
    if (scene.aiPaths < 1) out.push_back(where + ": the scene has no AIWaypointsContainer (AI path)");
    if (m.levelindex < 0 || m.levelindex >= scene.layouts)
        out.push_back(where + ": levelindex " + std::to_string(m.levelindex) + " is outside the scene's " +
                      std::to_string(scene.layouts) + " layouts");
    const int mode = static_cast<int>(m.gameMode);
    if (mode < 0 || mode > 3) out.push_back(where + ": mode " + std::to_string(mode) + " is not a game mode (0 to 3)");
    if (context)
        for (const AiCar& a : m.aiCars) {
            bool found = false;
            for (const auto& t : context->AICars)
                if (t && t->name == a.carname) found = true;
            if (!found)
                out.push_back(where + ": aiCars: opponent " + std::to_string(a.id) + " drives \"" + a.carname +
                              "\", which has no template in the game context's AICars");
        }
    return out;
}

}  // namespace apex
