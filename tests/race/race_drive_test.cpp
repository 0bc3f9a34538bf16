// Every shipped layout raced for one lap by eight cars, the player's on the autopilot: every
// car reaches the line, none stuck for long, none left off the road, none on its roof.
#include <gtest/gtest.h>

#include <set>

#include "platform/vehicle/vehicle_controller.h"
#include "race/ai_car_controller.h"
#include "race/game_controll.h"
#include "race/track_builder.h"
#include "race_env.h"

namespace apex {
namespace {

class EveryLayout : public test::RaceWorld {};

TEST_F(EveryLayout, EightCarsFinishALapWithoutGettingStuckLeavingTheRoadOrFlipping) {
    GameMgr::autopilot = true;
    std::vector<AiCar> pool;
    std::set<int> seen;
    std::set<std::pair<int, int>> layouts;
    std::vector<int> firsts;
    for (auto& m : MapManager::Instance->mapList) {
        for (auto& a : m->aiCars)
            if (seen.insert(a.id).second) pool.push_back(a);
        if (layouts.insert({m->sceneId, m->levelindex}).second) firsts.push_back(m->id);
    }
    ASSERT_GE(firsts.size(), 10u);
    for (int id : firsts) {
        Map& m = Level(id);
        const Map saved = m;
        m.aiCars.assign(pool.begin(), pool.begin() + std::min<size_t>(7, pool.size()));
        m.lap = 1;
        m.gameMode = GameMode::Classics;
        Enter(id);
        GameControll& gc = Race();
        const std::string where = "scene " + std::to_string(m.sceneId) + " layout " + std::to_string(m.levelindex);
        ASSERT_EQ(gc.cars.size(), 8u) << where;
        auto* builder = SceneManager::FindPath("Track")->GetComponent<TrackBuilder>();
        const float halfRoad = builder->roadWidth * 0.5f;
        std::vector<float> stopped(8, 0), offRoad(8, 0), flipped(8, 0);
        const float t0 = Time::time();
        const bool finished = RunUntil(
            [&] {
                bool all = true;
                for (size_t i = 0; i < gc.cars.size(); ++i) {
                    AICarController* c = gc.cars[i];
                    if (gc.over) c->CalculateForwardDis();  // the race stops following after the player's finish
                    if (c->lap >= 1) continue;
                    all = false;
                    const float dt = Time::deltaTime();
                    stopped[i] = c->carController->CurrentSpeed < 3 && Time::time() - t0 > 4 ? stopped[i] + dt : 0.f;
                    EXPECT_LT(stopped[i], 10.f) << where << ": " << c->racername << " stuck";
                    float lateral = 0;
                    builder->spline()->Project(c->transform()->position(), &lateral);
                    offRoad[i] = std::abs(lateral) > halfRoad + 1.5f ? offRoad[i] + dt : 0.f;
                    EXPECT_LT(offRoad[i], 5.f) << where << ": " << c->racername << " off the road";
                    // A roll-over is put right within a few seconds; only one that lasts is a fault.
                    flipped[i] = c->transform()->up().y <= 0.3f ? flipped[i] + dt : 0.f;
                    EXPECT_LT(flipped[i], 5.f) << where << ": " << c->racername << " flipped for good";
                }
                return all;
            },
            240);
        EXPECT_TRUE(finished) << where << ": not every car finished in 240 s";
        m = saved;
        if (HasFatalFailure() || ::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace apex
