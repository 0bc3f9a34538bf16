#pragma once
// The rules a level must meet before it can be raced, checked against the scene it races in.
#include <string>
#include <vector>

namespace apex {

class Map;
class GameContext;

struct RaceSceneShape {
    int layouts = 0;
    int aiPaths = 0;
};

// The problems of map `m` (sheet row `row`) on a scene of that shape; empty when it can be raced.
std::vector<std::string> CheckLevelSetup(const Map& m, int row, const RaceSceneShape& scene, size_t racerNames,
                                         const GameContext* context);

}  // namespace apex
