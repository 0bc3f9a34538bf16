/*
 * Boots the game's managers in BootStage order and releases them in reverse. Each stage registers
 * a create and a release function in a static table; Boot runs the creates and stacks the
 * releases, which ShutdownManagers unwinds. The first context to wake stays across scene loads as
 * gameContext, and a later one destroys itself.
 */
#include "core/game_context.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "core/game_data.h"
#include "core/player_manager.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace apex {
namespace {
struct Step {
    std::function<void(GameContext&)> create;
    std::function<void()> release;
};
std::array<Step, static_cast<size_t>(BootStage::Count)>& Steps() {
    // A function-local static is built on first use, so steps can register during static
    // initialization, whatever order the source files are initialized in.
    static std::array<Step, static_cast<size_t>(BootStage::Count)> s;
    return s;
}
std::vector<std::function<void()>>& Releases() {
    static std::vector<std::function<void()>> r;
    return r;
}

// The profile layer's own managers.
std::unique_ptr<GameDataGet>& DataSlot() {
    static std::unique_ptr<GameDataGet> p;
    return p;
}
std::unique_ptr<PlayerManager>& PlayerSlot() {
    static std::unique_ptr<PlayerManager> p;
    return p;
}
// The constant exists for its initializer, which registers these two stages before any context can
// wake.
const bool kCoreSteps = [] {
    GameContext::RegisterBootStep(
        BootStage::GameDataGet, [](GameContext&) { DataSlot() = std::make_unique<GameDataGet>(); },
        [] { DataSlot().reset(); });
    GameContext::RegisterBootStep(
        BootStage::PlayerManager, [](GameContext&) { PlayerSlot() = std::make_unique<PlayerManager>(); },
        [] { PlayerSlot().reset(); });
    return true;
}();

constexpr const char* kStageNames[] = {"GameDataGet",  "PlayerManager",     "SetManager", "GameMgr",
                                       "ResManager",   "CarManager",        "MapManager", "TestUnlock",
                                       "SoundManager", "TextLuangerManager"};
// Checks only the number of names; their order has to follow the enum by hand.
static_assert(std::size(kStageNames) == static_cast<size_t>(BootStage::Count));
}  // namespace

void GameContext::RegisterBootStep(BootStage stage, std::function<void(GameContext&)> create,
                                   std::function<void()> release) {
    Step& s = Steps()[static_cast<size_t>(stage)];
    if (s.create) throw std::logic_error("boot stage registered twice");
    s.create = std::move(create);
    s.release = std::move(release);
}

std::pair<std::function<void(GameContext&)>, std::function<void()>> GameContext::UnregisterBootStep(BootStage stage) {
    // Leaves the slot empty, so the stage can be registered again; until then Boot throws.
    Step s = std::exchange(Steps()[static_cast<size_t>(stage)], Step{});
    return {std::move(s.create), std::move(s.release)};
}
bool GameContext::HasBootStep(BootStage stage) { return static_cast<bool>(Steps()[static_cast<size_t>(stage)].create); }

void GameContext::ShutdownManagers() {
    auto& r = Releases();
    while (!r.empty()) {
        auto fn = std::move(r.back());
        // Taken off the stack before it is called, so a release cannot run twice even if it
        // throws.
        r.pop_back();
        if (fn) fn();
    }
    booted_ = false;
}

void GameContext::Awake() {
    if (gameContext && gameContext != this) {
        // The first scene was entered again: the original context stays.
        Destroy(gameObject());
        return;
    }
    SceneManager::DontDestroyOnLoad(gameObject());
    Device::SetTargetFrameRate(45);
    Device::SetNeverSleep(true);
    gameContext = this;
    // Has to come before Boot, which reads isTest to decide on the TestUnlock stage.
    if (testBuild_) isTest = true;
    if (!booted_) Boot();
    gameConfig = std::make_unique<GameConfig>();
}

// Checks every stage before creating the first, so a missing one fails with nothing built.
// TestUnlock needs a step even when it will be skipped.
void GameContext::Boot() {
    // Every stage is a manager the game relies on; one missing from this build is a fault.
    for (size_t i = 0; i < Steps().size(); ++i)
        if (!Steps()[i].create)
            throw std::logic_error(std::string("this build has no boot step for ") + kStageNames[i]);
    booted_ = true;
    try {
        for (size_t i = 0; i < Steps().size(); ++i) {
            const Step& s = Steps()[i];
            if (static_cast<BootStage>(i) == BootStage::TestUnlock && !isTest) continue;
            s.create(*this);
            // Stacked only after create succeeded: if the fourth stage throws, the third, second
            // and first are released, in that order.
            Releases().push_back(s.release);
        }
    } catch (...) {
        ShutdownManagers();
        throw;
    }
}

void GameContext::OnDestroy() {
    if (gameContext == this) gameContext = nullptr;
}

GameObject* GameContext::GetAICarByName(const std::string& carname) const {
    for (const auto& r : AICars)
        if (GameObject* g = r.get(); g && g->name == carname) return g;
    Log::Warn("没有车__", carname);
    return nullptr;
}

void GameContext::DoubleReward() {
    PlayerManager::Instance->AddCoins(allRecond);
    // With allRecond at 500 this call adds 500 coins and the message shows 1000.
    if (showDoubleRewardMessage) showDoubleRewardMessage(allRecond * 2);
}

std::vector<GameObject*> GameContext::CarTemplateObjects() const {
    std::vector<GameObject*> out;
    // Missing templates stay in as null, so positions match carTemplates.
    for (const auto& r : carTemplates) out.push_back(r.get());
    return out;
}

}  // namespace apex
