#include "race/game_mgr.h"

#include <memory>

#include "core/game_context.h"

namespace apex {
namespace {
std::unique_ptr<GameMgr>& Slot() {
    static std::unique_ptr<GameMgr> m;
    return m;
}
const bool kBootStep = [] {
    GameContext::RegisterBootStep(
        BootStage::GameMgr, [](GameContext&) { Slot() = std::make_unique<GameMgr>(); }, [] { Slot().reset(); });
    return true;
}();
}  // namespace
}  // namespace apex
