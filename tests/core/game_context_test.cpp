/*
 * Checks the boot that happens when the garage scene brings up its game context: which managers it
 * creates, what survives a return to the garage or a restart, and how it fails. Each test writes
 * its scene, prefabs and sheets into a temporary environment and loads "Garage", which runs the
 * boot stages. The managers are reached through static pointers and the saved values through the
 * preferences. That static state outlives a scene, so tests that change hooks or boot steps put
 * them back.
 */
#include <gtest/gtest.h>

#include "core/game_env.h"
#include "core/prefs_store.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "race/game_mgr.h"

namespace apex {
namespace {
using test::Env;
using test::json;

// A garage scene holding the game context with three car and three opponent templates.
class GameContextTest : public ::testing::Test {
protected:
    Env env;

    // The template files must exist before a scene is loaded, as the garage refers to them by file
    // name: "#Car_Falcon" stands for prefabs/Car_Falcon.json.
    void SetUp() override {
        for (const char* name : {"Sparrow", "Falcon", "Viper"})
            env.WriteFile(
                std::string("prefabs/Car_") + name + ".json",
                json{
                    {"name", name},
                    {"components",
                     {{{"type", "PlayShare"}, {"bodyMaterial", {{"colors", {{"_DiffuseColor", {0.5, 0.25, 0, 1}}}}}}}}}}
                    .dump());
        for (const char* name : {"AI0", "AI1", "AI2"})
            env.WriteFile(std::string("prefabs/AI_") + name + ".json", json{{"name", name}}.dump());
        WriteGarage(false);
        SceneLoader::Install();
        GameContext::SetTestBuild(false);
        // These values differ from what the boot sets (45 and true), so the policy check cannot
        // pass on leftovers.
        Device::SetTargetFrameRate(60);
        Device::SetNeverSleep(false);
    }
    // The flag is static and would otherwise turn the next test into a test build.
    void TearDown() override { GameContext::SetTestBuild(false); }

    // The "Menu" object takes no part in the boot; it lets a test see that the scene's ordinary
    // objects were loaded again.
    void WriteGarage(bool isTest) {
        json ctx = {{"name", "GameContext"},
                    {"components",
                     {{{"type", "GameContext"},
                       {"isTest", isTest},
                       {"carTemplates", {"#Car_Sparrow", "#Car_Falcon", "#Car_Viper"}},
                       {"AICars", {"#AI_AI0", "#AI_AI1", "#AI_AI2"}}}}}};
        env.WriteFile("scenes/Garage.json", json{{"objects", {ctx, {{"name", "Menu"}}}}}.dump());
    }
    // Looks at the roots of both the active and the persistent scene, since a context kept across
    // loads and a duplicate from the new scene could sit in different ones. Either scene may be
    // null.
    static int LiveContexts() {
        int n = 0;
        for (Scene* s : {SceneManager::GetActiveScene(), SceneManager::persistentScene()})
            if (s)
                for (auto& r : s->roots())
                    if (r->GetComponent<GameContext>()) ++n;
        return n;
    }
    static void Frame() { GameLoop::Step(1.f / 45.f); }
    // Process end and a new start over the same profile.
    void Relaunch(bool isTest) {
        // The managers go first, while the objects of the old run still exist. The preferences are
        // left alone, which is what makes this a restart and not a first start.
        GameContext::ShutdownManagers();
        GameLoop::Reset();
        WriteGarage(isTest);
        SceneManager::LoadSceneNow("Garage");
    }
};

TEST_F(GameContextTest, BootCreatesEveryManagerAndTheRunPolicy) {
    SceneManager::LoadSceneNow("Garage");
    GameContext* ctx = GameContext::gameContext;
    ASSERT_NE(ctx, nullptr);
    EXPECT_NE(GameDataGet::Instance, nullptr);
    ASSERT_NE(PlayerManager::Instance, nullptr);
    ASSERT_NE(CarManager::Instance, nullptr);
    ASSERT_NE(MapManager::Instance, nullptr);
    ASSERT_NE(GameMgr::Instance, nullptr);
    EXPECT_EQ(GameMgr::bp, BackPanel::Normal);
    EXPECT_EQ(GameMgr::Instance->playnum, 0);
    EXPECT_EQ(Device::targetFrameRate(), 45);
    EXPECT_TRUE(Device::neverSleep());
    EXPECT_EQ(ctx->allRecond, 100);
    ASSERT_TRUE(ctx->gameConfig);
    EXPECT_EQ(ctx->gameConfig->rewadMultiple, 1);
    EXPECT_EQ(CarManager::Instance->cars.size(), 3u);
    EXPECT_EQ(CarManager::Instance->cars[1].carname, "Falcon");
    // The colour comes from _DiffuseColor in the template's body material, and the name from the
    // template itself, both in the order of carTemplates.
    EXPECT_EQ(CarManager::Instance->cars[1].color, Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(PlayerManager::Instance->StartNum(), 1);
}

TEST_F(GameContextTest, ReenteringTheGarageKeepsOneContextAndItsState) {
    SceneManager::LoadSceneNow("Garage");
    GameContext* first = GameContext::gameContext;
    PlayerManager* pm = PlayerManager::Instance;
    pm->AddCoins(1234);
    CarManager::Instance->UnLockedOneCar(2);
    // These pointers lead into the managers' own lists, so they hold good only as long as the
    // managers are not rebuilt.
    CarManager::Instance->currentCar = &CarManager::Instance->cars[1];
    MapManager::Instance->currentMap = MapManager::Instance->mapList[1].get();
    first->allRecond = 777;
    // Two rounds catch a fault that would show only on the second return. LoadScene takes effect
    // while frames run, unlike LoadSceneNow, so frames follow before the checks.
    for (int i = 0; i < 2; ++i) {
        SceneManager::LoadScene("Garage");
        Frame();
        Frame();
        EXPECT_EQ(LiveContexts(), 1);
        EXPECT_EQ(GameContext::gameContext, first);
        EXPECT_EQ(PlayerManager::Instance, pm);
        // A new profile starts with 3000 coins, so 4234 means the added coins are neither lost nor
        // paid twice.
        EXPECT_EQ(PlayerManager::Instance->Coins(), 3000 + 1234);
        EXPECT_EQ(PlayerManager::Instance->StartNum(), 1);  // not booted again
        EXPECT_EQ(CarManager::Instance->currentCar->id, 1);
        EXPECT_EQ(MapManager::Instance->currentMap->id, 1);
        EXPECT_EQ(first->allRecond, 777);
        ASSERT_NE(SceneManager::GetActiveScene()->Find("Menu"), nullptr);
    }
}

TEST_F(GameContextTest, TestBuildUnlocksEverythingAndTheUnlocksStay) {
    struct Case {
        const char* what;
        bool authored, flag;
    };
    // Either source alone must be enough to switch the test build on.
    const Case cases[] = {{"authored isTest", true, false}, {"--test-build", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the saved values keeps the second case from passing on the unlocks saved by the
        // first.
        PlatformPrefs::Instance().DeleteAll();
        // Set before Relaunch, because the context reads it while booting; it must also survive
        // the shutdown inside Relaunch.
        GameContext::SetTestBuild(c.flag);
        Relaunch(c.authored);
        EXPECT_TRUE(GameContext::gameContext->isTest);
        for (auto& car : CarManager::Instance->cars) EXPECT_FALSE(car.Locked()) << car.id;
        for (auto& m : MapManager::Instance->mapList) EXPECT_FALSE(m->Locked()) << m->id;
        EXPECT_EQ(MapManager::Instance->currentMap->id, 6);  // first map of the last episode
        EXPECT_EQ(CarManager::Instance->currentCar->id, 0);  // chosen before the unlock

        GameContext::SetTestBuild(false);
        Relaunch(false);
        EXPECT_FALSE(GameContext::gameContext->isTest);
        // A stored false means unlocked. With true as the fallback, a key that was never written
        // fails the check.
        for (int id = 0; id < 3; ++id) EXPECT_FALSE(PrefsStore::GetBool(PrefsStore::Key("C.active", id), true)) << id;
        // An ordinary start now finds everything unlocked in the profile and settles on car 2, the
        // last of three, and map 8, where the test build had chosen car 0 and map 6.
        EXPECT_EQ(MapManager::Instance->currentMap->id, 8);
        EXPECT_EQ(CarManager::Instance->currentCar->id, 2);
    }
}

TEST_F(GameContextTest, OpponentTemplatesByExactName) {
    SceneManager::LoadSceneNow("Garage");
    GameContext* ctx = GameContext::gameContext;
    ASSERT_NE(ctx->GetAICarByName("AI1"), nullptr);
    EXPECT_EQ(ctx->GetAICarByName("AI1")->name, "AI1");
    Log::ClearRecent();
    // The lookup neither ignores case nor trims spaces; a miss returns null and logs the name
    // asked for.
    EXPECT_EQ(ctx->GetAICarByName("ai1"), nullptr);
    EXPECT_TRUE(Log::Contains("没有车__ai1"));
    EXPECT_EQ(ctx->GetAICarByName("AI1 "), nullptr);
}

TEST_F(GameContextTest, BoostersResetAndDoubleReward) {
    SceneManager::LoadSceneNow("Garage");
    GameContext* ctx = GameContext::gameContext;
    GameConfig& cfg = *ctx->gameConfig;
    cfg.rewadMultiple = 2;
    cfg.doubleNosTime = cfg.carPropertyToMax = cfg.getedFreeNos = true;
    cfg.Reset();
    EXPECT_EQ(cfg.rewadMultiple, 1);
    EXPECT_FALSE(cfg.doubleNosTime || cfg.carPropertyToMax || cfg.getedFreeNos);

    int shown = -1;
    // The hook is static and captures a local by reference, so it has to be cleared before the
    // test ends.
    GameContext::showDoubleRewardMessage = [&](int32_t amount) { shown = amount; };
    ctx->allRecond = 250;
    // The call pays out 250 once, from 3000 to 3250, while the message shows the doubled total of
    // 500.
    ctx->DoubleReward();
    GameContext::showDoubleRewardMessage = nullptr;
    EXPECT_EQ(PlayerManager::Instance->Coins(), 3250);
    EXPECT_EQ(PlayerManager::Instance->Getcoins(), 250);
    EXPECT_EQ(shown, 500);
}

// A stage nobody registered is a broken build, not a manager quietly left out.
TEST_F(GameContextTest, AMissingBootStageStopsTheBoot) {
    // Taking the step out returns its functions, which are kept so that it can be registered
    // again.
    auto taken = GameContext::UnregisterBootStep(BootStage::SetManager);
    ASSERT_TRUE(taken.first);
    try {
        SceneManager::LoadSceneNow("Garage");
        // ADD_FAILURE does not leave the test, so the step is put back even if the boot wrongly
        // succeeds.
        ADD_FAILURE() << "booted";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "this build has no boot step for SetManager");
    }
    GameContext::RegisterBootStep(BootStage::SetManager, taken.first, taken.second);
    // The missing step must stop the boot without leaving a data manager behind.
    EXPECT_EQ(GameDataGet::Instance, nullptr);
    EXPECT_FALSE(GameContext::booted());
}

TEST_F(GameContextTest, ABrokenSheetStopsTheBootWithoutHalfBuiltManagers) {
    // The row has an id but no carname. The exception has to pass through LoadSceneNow with file,
    // row and field in its text.
    env.WriteFile("data/AiCarInfoConfigSheetSerializableSet.json", R"({"AiCarInfoConfigs": [{"id": 0}]})");
    try {
        SceneManager::LoadSceneNow("Garage");
        ADD_FAILURE() << "booted";
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  env.dir() + "/data/AiCarInfoConfigSheetSerializableSet.json: row 0: carname: missing");
    }
    // After the failure no manager pointer checked here may remain set, and the context must not
    // count as booted.
    EXPECT_EQ(GameDataGet::Instance, nullptr);
    EXPECT_EQ(PlayerManager::Instance, nullptr);
    EXPECT_FALSE(GameContext::booted());
}

}  // namespace
}  // namespace apex
