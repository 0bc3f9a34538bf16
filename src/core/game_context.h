#pragma once
// The one object that lives for the whole run: it boots the managers in their dependency order
// and carries the car templates they need.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

// The boot order. Each stage is a dependency of the ones after it; each is registered by the
// subsystem that owns the manager (RegisterBootStep). A stage nobody registered stops the boot.
enum class BootStage {
    GameDataGet,         // sheets (core)
    PlayerManager,       // profile; needs the player sheet (core)
    SetManager,          // settings (settings/)
    GameMgr,             // race holder (race/)
    ResManager,          // cached resource loader (audio/)
    CarManager,          // cars; needs the car sheet and carTemplates (progression)
    MapManager,          // levels and episodes; needs the map and AI sheets (progression)
    TestUnlock,          // test builds only: every car and episode unlocked (progression)
    SoundManager,        // SoundManager.Init on the context's object, at the levels the settings pushed (audio/)
    TextLuangerManager,  // InitDicByLuange with the stored language (settings/)
    Count
};

class GameContext : public Component {
    APEX_COMPONENT(GameContext)
public:
    static inline GameContext* gameContext = nullptr;

    bool isTest = false;
    bool deleteData = false;
    std::vector<Ref<GameObject>> carTemplates;  // index = car id
    std::vector<Ref<GameObject>> AICars;
    std::unique_ptr<GameConfig> gameConfig;
    int32_t allRecond = 100;

    void Fields(FieldVisitor& v) override {
        v("isTest", isTest);
        v("deleteData", deleteData);
        v("carTemplates", carTemplates);
        v("AICars", AICars);
        v("allRecond", allRecond);
    }

    void Awake() override;
    void OnDestroy() override;

    // First opponent template named exactly `carname`; null (and a log line) when none.
    GameObject* GetAICarByName(const std::string& carname) const;
    void DoubleReward();

    // The car templates as plain pointers, in car-id order.
    std::vector<GameObject*> CarTemplateObjects() const;

    // Test-build switch of this run (--test-build); an authored isTest also turns it on.
    static void SetTestBuild(bool on) { testBuild_ = on; }
    static bool testBuild() { return testBuild_; }

    // A manager of a later stage hooks in here: `create` runs at its place in the boot,
    // `release` in reverse order at shutdown.
    static void RegisterBootStep(BootStage stage, std::function<void(GameContext&)> create,
                                 std::function<void()> release = {});
    static bool HasBootStep(BootStage stage);
    // Takes a stage's step out (tests: a build that lacks a subsystem); returns it to put back.
    static std::pair<std::function<void(GameContext&)>, std::function<void()>> UnregisterBootStep(BootStage stage);
    // Destroys every manager, newest first (tests, process end).
    static void ShutdownManagers();
    static bool booted() { return booted_; }

    // Builds the message DoubleReward shows; supplied by the localisation and message window.
    static inline std::function<void(int32_t amount)> showDoubleRewardMessage;

private:
    void Boot();
    static inline bool testBuild_ = false;
    static inline bool booted_ = false;
};

}  // namespace apex
