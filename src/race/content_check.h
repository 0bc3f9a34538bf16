#pragma once
// Invariants the race relies on in the shipped content, checked without running the game.
#include <string>
#include <vector>

namespace apex {

class Scene;

// Problems of one race scene (already built, not live): rank waypoints, AI paths, layouts.
std::vector<std::string> CheckRaceScene(const Scene& scene);

// Loads every scene and prefab under the asset root and checks them; one line per problem.
std::vector<std::string> CheckAllContent();

}  // namespace apex
