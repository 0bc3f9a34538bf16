// Races in the shipped scenes: the grid, names, start-up values, the wrong-way watch, and a whole
// race run to its end with its banners, settlement and stored progress.
#include <set>

#include "race/race_env.h"

#include "core/game_context.h"
#include "platform/core/math.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/car_manager.h"
#include "race/ai_car_controller.h"
#include "race/level.h"
#include "race/waypoints.h"
#include "audio/sound_manager.h"
#include "platform/ui/text.h"
#include "ui/text_luanger_manager.h"

namespace apex {
namespace {

class RaceScene : public test::RaceWorld {
protected:
    // Every opponent the sheet knows, one per id, for levels with a chosen field size.
    std::vector<AiCar> AllOpponents() {
        std::vector<AiCar> all;
        std::set<int> seen;
        for (auto& m : MapManager::Instance->mapList)
            for (auto& a : m->aiCars)
                if (seen.insert(a.id).second) all.push_back(a);
        return all;
    }
};

TEST_F(RaceScene, OpponentsTakeTheirGridSlotsAndThePlayerSlotSevenWithNamesDroppedToTheField) {
    const auto pool = AllOpponents();
    ASSERT_GE(pool.size(), 7u);
    for (size_t n : {0u, 3u, 7u}) {
        SCOPED_TRACE("opponents " + std::to_string(n));
        Level(0).aiCars.assign(pool.begin(), pool.begin() + static_cast<long>(n));
        Enter(0);
        GameControll& gc = Race();
        ASSERT_EQ(gc.cars.size(), n + 1);
        apex::Level* layout = GamePlay::Instance->currentLevel.get();
        for (size_t i = 0; i < n; ++i)
            EXPECT_LT(Vector3::Distance(gc.cars[i]->transform()->position(), layout->aiSpawnPoint[i]->position()), 1.5f)
                << "opponent " << i;
        EXPECT_LT(Vector3::Distance(gc.playerAICarControll->transform()->position(), layout->aiSpawnPoint[7]->position()),
                  1.5f);
        EXPECT_EQ(gc.cars.back(), gc.playerAICarControll);
        EXPECT_EQ(gc.playerAICarControll->racername, "You");
        std::set<std::string> names;
        for (size_t i = 0; i < n; ++i) {
            names.insert(gc.cars[i]->racername);
            const auto& all = TextLuangerManager::aiRacerName;
            EXPECT_NE(std::find(all.begin(), all.end(), gc.cars[i]->racername), all.end());
        }
        EXPECT_EQ(names.size(), n) << "each opponent has a name of its own";
    }
}

TEST_F(RaceScene, EveryThirdRaceSinceStartUpOpensTheGiftPanel) {
    const BackPanel expected[] = {BackPanel::Gift, BackPanel::Cars, BackPanel::Cars, BackPanel::Gift,
                                  BackPanel::Cars, BackPanel::Cars, BackPanel::Gift};
    GameMgr::Instance->playnum = 0;
    const int before = PlayerManager::Instance->PlayNum();
    for (int race = 0; race < 7; ++race) {
        Enter(0);
        ASSERT_TRUE(Race().start);
        EXPECT_EQ(GameMgr::bp, expected[race]) << "race " << race;
    }
    EXPECT_EQ(PlayerManager::Instance->PlayNum(), before + 7) << "the stored race count grows by one a race";
}

TEST_F(RaceScene, TheControlButtonTwiceReturnsToTheLayoutInUse) {
    Enter(0);
    const int first = GameMgr::Instance->inputControll;
    GameMgr::Instance->SetControll();
    EXPECT_NE(GameMgr::Instance->inputControll, first);
    GameMgr::Instance->SetControll();
    EXPECT_EQ(GameMgr::Instance->inputControll, first);
}

TEST_F(RaceScene, TheGaugeHoldsTheCarsFuelOrTwiceThatWithDoubleNitroTime) {
    const float fuel = CarManager::Instance->currentCar->CurrentFuel();
    for (bool doubled : {false, true}) {
        GameContext::gameContext->gameConfig->doubleNosTime = doubled;
        Enter(0);
        const float want = doubled ? 2 * fuel : fuel;
        EXPECT_FLOAT_EQ(Race().playerCarControll->initialFuel, want);
        EXPECT_FLOAT_EQ(Race().fullTime, want) << "the gauge starts full";
    }
}

TEST_F(RaceScene, DrivingTheWrongWayWarnsAfterTwoSecondsOfWatchAndResetsTwoLater) {
    Enter(0);
    GameControll& gc = Race();
    VehicleController* car = gc.playerCarControll;
    AICarController* p = gc.playerAICarControll;
    // Turn the car round and hold it there.
    Transform* t = car->transform();
    t->SetPositionAndRotation(t->position(), Quaternion::LookRotation(-t->forward()));
    car->Run(false);
    car->gasInput = 0;
    // The watch runs on every second frame and adds that frame's time: 2 s of it takes about 4 s.
    const float turned = Time::time();
    ASSERT_TRUE(RunUntil([&] { return gc.nixing; }, 10.f));
    const float warned = Time::time() - turned;
    EXPECT_GT(warned, 3.8f);
    EXPECT_LT(warned, 4.4f);
    const Vector3 before = t->position();
    ASSERT_TRUE(RunUntil([&] { return !gc.nixing; }, 10.f));
    EXPECT_NEAR(Time::time() - turned - warned, 4.f, 0.3f) << "reset two watched seconds after the warning";
    Transform* back = GamePlay::Instance->rankWay->waypoints[p->currentRankWaypoint].get();
    EXPECT_LT(Vector3::Distance(t->position(), back->position()), 1.f) << "moved from " << before.x;
    EXPECT_LT(Vector3::Angle(t->forward(), back->forward()), 5.f) << "facing the way of the race";
    EXPECT_FLOAT_EQ(gc.checkDirTime, 0.f);
}

TEST_F(RaceScene, TurningBackClearsTheWatchBeforeAnyWarning) {
    Enter(0);
    GameControll& gc = Race();
    Transform* t = gc.playerCarControll->transform();
    const Quaternion ahead = t->rotation();
    t->SetPositionAndRotation(t->position(), Quaternion::LookRotation(-t->forward()));
    gc.playerCarControll->Run(false);
    Frames(120);  // about 1.3 watched seconds
    EXPECT_GT(gc.checkDirTime, 1.f);
    t->SetPositionAndRotation(t->position(), ahead);
    Frames(4);
    EXPECT_FLOAT_EQ(gc.checkDirTime, 0.f);
    EXPECT_FALSE(gc.nixing);
}

TEST_F(RaceScene, AThreeLapRaceShowsEachBannerOnceInOrderAndSettlesIntoTheProfile) {
    Map& m = Level(0);
    m.lap = 3;
    m.gameMode = GameMode::Classics;
    GameMgr::autopilot = true;
    Enter(0);
    GameControll& gc = Race();
    std::vector<std::string> banners;
    auto banner = [&] {
        GameObject* b = GamePlay::Instance->currentLevel->currentLAP.get();
        return b ? b->name : std::string();
    };
    banners.push_back(banner());
    OverArgs seen;
    int overCalls = 0;
    GameControll::onGameOver.push_back([&](GameControll&, const OverArgs& oa) { seen = oa, ++overCalls; });
    ASSERT_TRUE(RunUntil([&] {
        if (banner() != banners.back()) banners.push_back(banner());
        return gc.over;
    }, 600.f)) << "race did not end";
    GameControll::onGameOver.clear();
    EXPECT_EQ(banners, (std::vector<std::string>{"Start(Clone)", "Lap2(Clone)", "Lap3(Clone)", "Finish(Clone)"}));
    EXPECT_EQ(overCalls, 1);
    ASSERT_EQ(gc.lapdates.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gc.lapdates[i].lap, i + 1);
    float laps = 0;
    for (auto& l : gc.lapdates) laps += l.time;
    EXPECT_NEAR(laps, gc.alltime, 0.1f) << "the lap times add up to the race time";
    // Rows by position, the player's time behind nobody's who finished after it.
    ASSERT_EQ(seen.carsArgs.size(), gc.cars.size());
    for (size_t i = 0; i < seen.carsArgs.size(); ++i) EXPECT_EQ(seen.carsArgs[i].rank, static_cast<int>(i) + 1);
    const int r = gc.playerAICarControll->rank;
    EXPECT_EQ(seen.rank, r);
    EXPECT_EQ(seen.star, r <= 3 ? 4 - r : 0);
    EXPECT_EQ(m.StarNum(), seen.star);
    EXPECT_NEAR(m.BestTime(), gc.alltime, 1e-4);
    EXPECT_FALSE(seen.hasBestTime);
    EXPECT_EQ(seen.fristPassAward, seen.star > 0 ? m.first_price : 0);
    if (seen.star > 0) EXPECT_FALSE(Level(1).Locked()) << "the next level opens";
    EXPECT_TRUE(gc.playerCarControll->AIController) << "the computer takes the player's car";
    EXPECT_TRUE(gc.playerAICarControll->enabled());
    EXPECT_FALSE(GamePlay::Instance->enabled());
}

// What each mode leaves on the HUD at the start, and the pause freeze.
TEST_F(RaceScene, TheHudShowsWhatTheModeUses) {
    struct Case {
        GameMode mode;
        float limit;
        bool eliminationWidgets;
        const char* limitText;  // null: the time-limit widget stays hidden
    } cases[] = {{GameMode::Classics, 0, false, nullptr},
                 {GameMode::LimitTime, 75.f, false, "01:15:00"},
                 {GameMode::LimitTime, 75.5f, false, "01:15:50"},
                 {GameMode::WeedOut, 0, true, nullptr},
                 {GameMode::Exam, 0, false, nullptr}};
    for (auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        Level(0).gameMode = k.mode;
        Level(0).passtimer = k.limit;
        Enter(0);
        const std::string root = "RaceKit/RaceHUD/GameInfoView/Root/";
        GameObject* elim = SceneManager::FindPath(root + "EliminationGroup");
        EXPECT_EQ(elim != nullptr && elim->activeInHierarchy(), k.eliminationWidgets);
        if (k.eliminationWidgets)
            EXPECT_EQ(SceneManager::FindPath(root + "EliminationGroup/txtNexteltminationTime")
                          ->GetComponent<Text>()->text, "15");
        GameObject* limit = SceneManager::FindPath(root + "LimitGroup/txtOneStar");
        EXPECT_EQ(limit->activeInHierarchy(), k.limitText != nullptr);
        if (k.limitText) EXPECT_EQ(limit->GetComponent<Text>()->text, k.limitText);
        const auto size = Race().cars.size();
        EXPECT_EQ(SceneManager::FindPath(root + "RankGroup/txtCarsNum")->GetComponent<Text>()->text,
                  "/" + std::to_string(size));
        EXPECT_EQ(SceneManager::FindPath(root + "LapGroup/txtLap")->GetComponent<Text>()->text, "1");
        EXPECT_TRUE(SceneManager::FindPath(root + "LapGroup")->activeInHierarchy());
    }
    GameMgr::Instance->GamePause(false);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_FALSE(SceneManager::FindPath("RaceKit/RaceHUD/GameView/Root")->activeSelf());
    GameMgr::Instance->GamePause(true);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(SceneManager::FindPath("RaceKit/RaceHUD/GameInfoView/Root")->activeSelf());
}

TEST_F(RaceScene, ARaceWithoutItsOptionalPiecesStillRunsToItsEnd) {
    // No sound, no HUD, no cameras (chase, fly-over, start shots), no start-line fire, no cube map.
    SoundManager* sound = SoundManager::Instance;
    SoundManager::Instance = nullptr;
    Level(0).lap = 1;
    GameMgr::autopilot = true;
    MapManager::Instance->currentMap = &Level(0);
    SceneManager::LoadSceneNow(std::to_string(Level(0).sceneId));
    for (const char* path : {"RaceKit/RaceHUD", "CarCamera", "CameraLookScene", "CameraStartAni", "Track/Level0/FireStart"})
        if (GameObject* g = SceneManager::FindPath(path)) DestroyImmediate(g);
    Frames(2);
    ASSERT_TRUE(RunUntil([&] { return Race().start; }, 12.f)) << "the intro gives the start signal without them";
    EXPECT_TRUE(RunUntil([&] { return Race().over; }, 600.f));
    SoundManager::Instance = sound;
}

}  // namespace
}  // namespace apex
