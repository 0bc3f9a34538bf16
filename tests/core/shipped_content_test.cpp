// The sheets, templates and garage scene that ship with the game.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/game_env.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "support/desktop_services.h"

namespace apex {
namespace {
using test::json;

class ShippedContent : public ::testing::Test {
protected:
    std::string oldRoot = Assets::Root();
    std::string profile;
    void SetUp() override {
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        SceneLoader::Install();
        profile = test::MakeTempDir("shipped");
        test::InstallDesktopServices(profile);
    }
    void TearDown() override {
        GameLoop::Reset();
        test::RemoveDesktopServices();
        std::filesystem::remove_all(profile);
        GameContext::ShutdownManagers();
        GameLoop::Reset();
        Prefabs::Clear();
        Assets::SetRoot(oldRoot);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
    }
};

TEST_F(ShippedContent, BootsAndANewPlayerCanAffordAFirstUpgradeButNotASecondCar) {
    SceneManager::LoadSceneNow("Garage");
    ASSERT_NE(GameContext::gameContext, nullptr);
    const auto& cars = CarManager::Instance->cars;
    ASSERT_EQ(cars.size(), 8u);
    const int coins = PlayerManager::Instance->Coins();
    const Car& starter = cars[0];
    const int cheapest = std::min({starter.NextSpeedPrice(), starter.NextAccCoins(), starter.NextBrakePrice(),
                                   starter.NextFuelPrice()});
    EXPECT_LE(cheapest, coins);
    for (size_t i = 1; i < cars.size(); ++i) {
        SCOPED_TRACE(cars[i].carname);
        if (cars[i].coinsOrDia) {
            EXPECT_GT(cars[i].price, coins);
        } else {
            EXPECT_GT(cars[i].price, PlayerManager::Instance->Tickets());
        }
    }
    std::set<CarLevel> classes;
    bool diamondCar = false, diamondStep = false;
    for (const Car& c : cars) {
        SCOPED_TRACE(c.carname);
        classes.insert(c.carRate);
        diamondCar |= !c.coinsOrDia;
        EXPECT_GE(c.level + 1, 5);
        EXPECT_LE(c.level + 1, 8);
        const auto* d = GameDataGet::Instance;
        for (int l = 1; l <= c.level; ++l) {
            diamondStep |= !d->GetCarInfoSpeed(c.id, l).isCoins;
            EXPECT_GT(d->GetCarInfoSpeed(c.id, l).theValue, d->GetCarInfoSpeed(c.id, l - 1).theValue);
            if (d->GetCarInfoSpeed(c.id, l).isCoins == d->GetCarInfoSpeed(c.id, l - 1).isCoins && l > 1) {
                EXPECT_GT(d->GetCarInfoSpeed(c.id, l).price, d->GetCarInfoSpeed(c.id, l - 1).price) << l;
            }
        }
        EXPECT_LE(c.MaxSpeed(), 400.f);
        EXPECT_LE(c.MaxAcc(), 10000.f);
        EXPECT_LE(c.MaxBrake(), 10000.f);
        EXPECT_LE(c.MaxFuel(), 50.f);
    }
    EXPECT_EQ(classes.count(CarLevel::C) + classes.count(CarLevel::SSS), 2u);
    EXPECT_TRUE(diamondCar);
    EXPECT_TRUE(diamondStep);
    EXPECT_EQ(cars[6].carname, "Vortex");  // the seven-day sign-in car

    // Every opponent of every level has a template of that exact name.
    for (const auto& m : MapManager::Instance->mapList)
        for (const AiCar& a : m->aiCars) EXPECT_NE(GameContext::gameContext->GetAICarByName(a.carname), nullptr) << a.carname;
}

TEST_F(ShippedContent, EpisodesFollowTheDesignRules) {
    GameDataGet d;
    ASSERT_GE(d.EpisodeCount(), 5);
    std::set<int> modes;
    int prevReward = 0;
    for (int e = 0; e < d.EpisodeCount(); ++e) {
        SCOPED_TRACE(e);
        int levels = 0;
        for (int id = 0; id < d.MapCount(); ++id) {
            MapData m = d.GetMapdata(id);
            if (m.episodeid != e) continue;
            ++levels;
            modes.insert(m.mode);
            EXPECT_GE(m.lap, 1);
            EXPECT_LE(m.lap, 3);
            EXPECT_GE(m.aicount, 3);
            EXPECT_LE(m.aicount, 7);
            if (m.mode == 1 || m.mode == 3) {
                // The shortest lap (1.5 km) takes 30 s even at a flat-out 180 km/h.
                EXPECT_GT(m.passtimer, 30.f * m.lap);
            }
            EXPECT_GT(m.first_price, prevReward);  // rewards rise with difficulty
            prevReward = m.first_price;
        }
        EXPECT_GE(levels, 5);
        EXPECT_LE(levels, 7);
    }
    EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3}));
    std::set<int> pages;
    bool carBundle = false;
    for (int g = 0; g < d.GoodNum(); ++g) {
        pages.insert(d.GetGoodInfo(g)->page);
        carBundle |= d.GetGoodInfo(g)->page == 3 && !d.GetGoodInfo(g)->carids->empty();
    }
    EXPECT_EQ(pages, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(carBundle);
    EXPECT_GE(d.AiCarCount(), 8);
    EXPECT_GE(GameDataGet::LoadAiCarNames().size(), 20u);
}

TEST_F(ShippedContent, EveryTextIdHasChineseAndEnglish) {
    GameDataGet d;
    std::ifstream in(Assets::Path("data/DynamicLanguageSheetSerializableSet.json"));
    json doc = json::parse(in);
    std::map<int, json> texts;
    for (const auto& r : doc.at("DynamicLanguages")) {
        int key = r.at("languageKey").get<int>();
        EXPECT_TRUE(texts.emplace(key, r).second) << "duplicate text id " << key;
    }
    std::set<int> used;
    for (const auto& m : d.MapInfoConfigs()) {
        used.insert({m.episode_name, m.level_name, m.desc});
        used.insert(m.exam_des.begin(), m.exam_des.end());
    }
    for (const auto& g : d.GoodsInfoConfigs()) used.insert(g.des);
    for (int id : used) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(texts.count(id));
        EXPECT_FALSE(texts[id].at("Chinese").get<std::string>().empty());
        EXPECT_FALSE(texts[id].at("English").get<std::string>().empty());
    }
}

}  // namespace
}  // namespace apex
