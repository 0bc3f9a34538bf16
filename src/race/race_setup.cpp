/*
 * Checks a level's demands against the scene it races in and returns readable problem lines. A
 * loaded Map is first reduced to a LevelPlan, so both overloads end in the same rules. The rules
 * collect their findings instead of stopping at the first, so one call reports them together.
 */
#include "race/race_setup.h"

#include <algorithm>

#include "core/game_context.h"
#include "progression/map.h"

namespace apex {

LevelPlan LevelPlan::Of(const Map& m) {
    LevelPlan p;
    p.sceneId = m.sceneId;
    p.levelindex = m.levelindex;
    p.mode = static_cast<int>(m.gameMode);
    for (const AiCar& a : m.aiCars) p.opponents.emplace_back(a.id, a.carname);
    return p;
}

std::vector<std::string> CheckLevelSetup(const LevelPlan& m, int row, const RaceSceneShape& scene, size_t racerNames,
                                         const std::vector<std::string>* templates) {
    std::vector<std::string> out;
    const std::string where = "map sheet row " + std::to_string(row) + " (scene " + std::to_string(m.sceneId) + ")";
    const size_t n = m.opponents.size();
    // PlaceGrid lays out 8 slots and BuildLayouts gives slot 7 to the player, which leaves 7 for
    // opponents.
    if (n > 7) out.push_back(where + ": aiInfoId: " + std::to_string(n) + " opponents, the grid holds at most 7");
    if (racerNames < n)
        out.push_back(where + ": aiInfoId: " + std::to_string(n) + " opponents but only " + std::to_string(racerNames) +
                      " AI racer names");
    if (scene.aiPaths < 1) out.push_back(where + ": the scene has no AIWaypointsContainer (AI path)");
    // The index counts from zero: a scene with 3 layouts accepts 0 to 2, and one with none rejects
    // any index.
    if (m.levelindex < 0 || m.levelindex >= scene.layouts)
        out.push_back(where + ": levelindex " + std::to_string(m.levelindex) + " is outside the scene's " +
                      std::to_string(scene.layouts) + " layouts");
    if (m.mode < 0 || m.mode > 3)
        out.push_back(where + ": mode " + std::to_string(m.mode) + " is not a game mode (0 to 3)");
    // Null skips this rule, while an empty list does not: with no templates every opponent is
    // reported.
    if (templates)
        for (const auto& [id, carname] : m.opponents)
            if (std::find(templates->begin(), templates->end(), carname) == templates->end())
                out.push_back(where + ": aiInfoId: opponent " + std::to_string(id) + " drives \"" + carname +
                              "\", which has no template in the game context's AICars");
    return out;
}

std::vector<std::string> CheckLevelSetup(const Map& m, int row, const RaceSceneShape& scene, size_t racerNames,
                                         const GameContext* context) {
    std::vector<std::string> names;
    if (context)
        for (const auto& t : context->AICars)
            if (t) names.push_back(t->name);
    // A missing context becomes a null list, so the template rule is skipped rather than failing
    // each opponent. The names vector lives until the call returns, which is long enough for the
    // pointer.
    return CheckLevelSetup(LevelPlan::Of(m), row, scene, racerNames, context ? &names : nullptr);
}

}  // namespace apex
