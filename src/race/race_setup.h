#pragma once
// The rules a level must meet before it can be raced, checked against the scene it races in.
#include <string>
#include <utility>
#include <vector>

namespace apex {

class Map;
class GameContext;

struct RaceSceneShape {
    int layouts = 0;
    int aiPaths = 0;
};

// What a level asks of its race, from a loaded level or straight from its sheet row.
struct LevelPlan {
    int sceneId = 0, levelindex = 0, mode = 0;
    std::vector<std::pair<int, std::string>> opponents;  // opponent id, car name
    static LevelPlan Of(const Map& m);
};

// The problems of level sheet row `row` on a scene of that shape; empty when it can be raced.
// `templates`: the opponent car templates there are (null: not checked here).
std::vector<std::string> CheckLevelSetup(const LevelPlan& plan, int row, const RaceSceneShape& scene, size_t racerNames,
                                         const std::vector<std::string>* templates);
std::vector<std::string> CheckLevelSetup(const Map& m, int row, const RaceSceneShape& scene, size_t racerNames,
                                         const GameContext* context);

}  // namespace apex
