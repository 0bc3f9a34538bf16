// Cars and maps take their places in the game context's boot.
#include <memory>

#include "core/game_context.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"

namespace apex {
namespace {
std::unique_ptr<CarManager>& Cars() {
    static std::unique_ptr<CarManager> p;
    return p;
}
std::unique_ptr<MapManager>& Maps() {
    static std::unique_ptr<MapManager> p;
    return p;
}

const bool kRegistered = [] {
    GameContext::RegisterBootStep(
        BootStage::CarManager, [](GameContext& c) { Cars() = std::make_unique<CarManager>(c.CarTemplateObjects()); },
        [] { Cars().reset(); });
    GameContext::RegisterBootStep(
        BootStage::MapManager, [](GameContext&) { Maps() = std::make_unique<MapManager>(); }, [] { Maps().reset(); });
    // Test builds open everything; the unlocks are saved like any player's.
    GameContext::RegisterBootStep(BootStage::TestUnlock, [](GameContext&) {
        CarManager::Instance->UnLockedAllCar();
        for (size_t e = 0; e < MapManager::Instance->Episodes.size(); ++e)
            MapManager::Instance->UnLockedEpisode(static_cast<int>(e));
    });
    return true;
}();
}  // namespace
}  // namespace apex
