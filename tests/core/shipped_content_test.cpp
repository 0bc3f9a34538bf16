// The sheets, templates and garage scene that ship with the game.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "core/game_env.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "support/desktop_services.h"
#include "ui/language.h"

namespace apex {
namespace {
using test::json;

// Calls `f` with every component of every object in a prefab or scene document.
template <class F>
void ForEachComponent(const json& j, F&& f) {
    // An object's components are passed to f and not searched further. Its other members are
    // walked to any depth, so child objects are found under whatever key holds them, after the
    // components of their parent.
    if (j.is_object()) {
        if (j.contains("components") && j.at("components").is_array())
            for (const auto& c : j.at("components")) f(c);
        for (const auto& [k, v] : j.items())
            if (k != "components") ForEachComponent(v, f);
    } else if (j.is_array()) {
        for (const auto& v : j) ForEachComponent(v, f);
    }
}

// Runs against the real asset folder instead of generated sheets, so a failure here can come from
// an edit to the content as well as from code. The profile stays in memory, and the desktop
// services get a temp folder that TearDown removes.
class ShippedContent : public ::testing::Test {
protected:
    // Read while the fixture is constructed, before SetUp changes the root, so TearDown can put it
    // back.
    std::string oldRoot = Assets::Root();
    std::string profile;
    void SetUp() override {
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        SceneLoader::Install();
        profile = test::MakeTempDir("shipped");
        test::InstallDesktopServices(profile);
    }
    // The desktop services are removed before their folder is deleted, and the asset root is
    // restored last but one, after managers and prefabs are gone. The second loop reset follows
    // ShutdownManagers, so the next test starts with a reset loop whatever the shutdown did to it.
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
    // Loading the garage scene brings up the managers used below; the test creates none itself.
    // The context is asserted first so that a failed boot stops here.
    SceneManager::LoadSceneNow("Garage");
    ASSERT_NE(GameContext::gameContext, nullptr);
    const auto& cars = CarManager::Instance->cars;
    ASSERT_EQ(cars.size(), 8u);
    const int coins = PlayerManager::Instance->Coins();
    const Car& starter = cars[0];
    // One affordable upgrade is enough, so the cheapest of the four tracks is held against the
    // starting coins.
    const int cheapest = std::min({starter.NextSpeedPrice(), starter.NextAccCoins(), starter.NextBrakePrice(),
                                   starter.NextFuelPrice()});
    EXPECT_LE(cheapest, coins);
    // Car 0 is the starter, so the loop begins at 1. coinsOrDia is true for a car sold for coins,
    // and a price is compared with the balance of its own currency.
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
        // level is the highest level index, counted from 0, so level + 1 is the number of rows: 5
        // to 8 for a car.
        EXPECT_GE(c.level + 1, 5);
        EXPECT_LE(c.level + 1, 8);
        const auto* d = GameDataGet::Instance;
        // The loop has to stop at c.level. Beyond it lookups clamp to the last row, so two
        // neighbours would be equal and the strict comparison would fail.
        for (int l = 1; l <= c.level; ++l) {
            diamondStep |= !d->GetCarInfoSpeed(c.id, l).isCoins;
            EXPECT_GT(d->GetCarInfoSpeed(c.id, l).theValue, d->GetCarInfoSpeed(c.id, l - 1).theValue);
            // Prices are compared within one currency, since 20 tickets after 9000 coins is no
            // drop. Level 1 is left out, so the price in row 0 plays no part.
            if (d->GetCarInfoSpeed(c.id, l).isCoins == d->GetCarInfoSpeed(c.id, l - 1).isCoins && l > 1) {
                EXPECT_GT(d->GetCarInfoSpeed(c.id, l).price, d->GetCarInfoSpeed(c.id, l - 1).price) << l;
            }
        }
        EXPECT_LE(c.MaxSpeed(), 400.f);
        EXPECT_LE(c.MaxAcc(), 10000.f);
        EXPECT_LE(c.MaxBrake(), 10000.f);
        EXPECT_LE(c.MaxFuel(), 50.f);
    }
    // A set counts a value as 0 or 1, so the sum is 2 just when both the lowest and the highest
    // class are present.
    EXPECT_EQ(classes.count(CarLevel::C) + classes.count(CarLevel::SSS), 2u);
    EXPECT_TRUE(diamondCar);
    EXPECT_TRUE(diamondStep);
    // The car is found by position, so inserting one before it in the sheet fails here too.
    EXPECT_EQ(cars[6].carname, "Vortex");  // the seven-day sign-in car

    // Every opponent of every level has a template of that exact name.
    for (const auto& m : MapManager::Instance->mapList)
        for (const AiCar& a : m->aiCars) EXPECT_NE(GameContext::gameContext->GetAICarByName(a.carname), nullptr) << a.carname;
}

// Building GameDataGet already rejects sheets that break the structural rules, such as an exam
// that is not last. The checks here add limits on what the content holds.
TEST_F(ShippedContent, EpisodesFollowTheDesignRules) {
    GameDataGet d;
    ASSERT_GE(d.EpisodeCount(), 5);
    std::set<int> modes;
    // Declared outside both loops, so first_price has to rise from map to map across episode
    // borders as well, exams included.
    int prevReward = 0;
    for (int e = 0; e < d.EpisodeCount(); ++e) {
        SCOPED_TRACE(e);
        int levels = 0;
        for (int id = 0; id < d.MapCount(); ++id) {
            MapData m = d.GetMapdata(id);
            if (m.episodeid != e) continue;
            // The exam is counted too, so the 5 to 7 below include it.
            ++levels;
            modes.insert(m.mode);
            EXPECT_GE(m.lap, 1);
            EXPECT_LE(m.lap, 3);
            EXPECT_GE(m.aicount, 3);
            EXPECT_LE(m.aicount, 7);
            // The limit grows with the laps: a map of 2 laps in one of these modes needs a
            // passtimer above 60.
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
        // The list of cars is looked at just for goods on page 3, and one good with a non-empty
        // list is enough.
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
        // emplace leaves an existing entry alone and returns false, which is how a repeated id
        // shows. Assigning through operator[] would silently replace the first row.
        EXPECT_TRUE(texts.emplace(key, r).second) << "duplicate text id " << key;
    }
    // Ids are gathered from maps, goods and labels first and checked together at the end, so one
    // used in many places is checked once.
    std::set<int> used;
    for (const auto& m : d.MapInfoConfigs()) {
        used.insert({m.episode_name, m.level_name, m.desc});
        used.insert(m.exam_des.begin(), m.exam_des.end());
    }
    for (const auto& g : d.GoodsInfoConfigs()) used.insert(g.des);
    // And every id a label of a shipped prefab or scene asks for.
    std::set<std::string> tags;
    for (const char* dir : {"prefabs", "scenes"})
        for (const auto& f : std::filesystem::directory_iterator(Assets::Path(dir))) {
            std::ifstream pf(f.path());
            ForEachComponent(json::parse(pf), [&](const json& c) {
                // Labels name their text in one of two ways: a list of numeric ids for the dynamic
                // sheet, or a tag name for the fixed one.
                if (c.value("type", "") == "UIWjTextInt")
                    for (const auto& k : c.at("key")) used.insert(k.get<int>());
                if (c.value("type", "") == "UIWjTextTag") tags.insert(c.at("textTag").get<std::string>());
            });
        }
    std::ifstream st(Assets::Path("data/LanguageSheetSerializableSet.json"));
    std::map<int, json> fixed;
    // Kept in a named variable because at() returns a reference into it. Before C++23, a temporary
    // document in the loop header would be destroyed ahead of the first pass.
    const json sheet = json::parse(st);
    for (const auto& r : sheet.at("Languages")) fixed.emplace(r.at("languageKey").get<int>(), r);
    for (const auto& t : tags) {
        SCOPED_TRACE(t);
        // A tag's position in kTextTagNames is its languageKey in the fixed sheet, so reordering
        // the names without the sheet would give labels other texts.
        const auto at = std::find(kTextTagNames.begin(), kTextTagNames.end(), t);
        ASSERT_NE(at, kTextTagNames.end());
        const int key = static_cast<int>(at - kTextTagNames.begin());
        // Asserted before fixed[key], which would insert a null entry for a missing key and make
        // the at() call throw.
        ASSERT_TRUE(fixed.count(key));
        EXPECT_FALSE(fixed[key].at("Chinese").get<std::string>().empty());
        EXPECT_FALSE(fixed[key].at("English").get<std::string>().empty());
    }
    for (int id : used) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(texts.count(id));
        EXPECT_FALSE(texts[id].at("Chinese").get<std::string>().empty());
        EXPECT_FALSE(texts[id].at("English").get<std::string>().empty());
    }
}

TEST_F(ShippedContent, EveryWordOfTheRaceKitComesFromTheTextSheets) {
    // A label with a word in it carries a text-sheet component and is authored with the text the
    // game shows (the sheet's Chinese column), so its first frame reads right; labels without one
    // hold only what the race writes (numbers, "X0", "/8").
    auto column = [](const char* sheet, const char* field) {
        std::ifstream f(Assets::Path(std::string("data/") + sheet + ".json"));
        std::map<int, std::string> out;
        const json doc = json::parse(f);
        for (const auto& r : doc.at(field)) out[r.at("languageKey").get<int>()] = r.at("Chinese").get<std::string>();
        return out;
    };
    const auto dyn = column("DynamicLanguageSheetSerializableSet", "DynamicLanguages");
    const auto fixed = column("LanguageSheetSerializableSet", "Languages");
    std::ifstream in(Assets::Path("prefabs/RaceKit.json"));
    // Mismatches are collected rather than asserted one by one, so a single run lists them
    // together.
    std::vector<std::string> faults;
    int localised = 0;
    // A std::function, because the lambda has to call itself and a plain lambda cannot name
    // itself. It captures by reference, so faults and localised gather results from the whole
    // tree.
    std::function<void(const json&)> walk = [&](const json& o) {
        std::string shown;
        // Stays empty for an object without a text-sheet component, which is what separates the
        // two checks further down.
        std::optional<std::string> want;
        const json comps = o.value("components", json::array());
        for (const auto& c : comps) {
            const std::string type = c.value("type", "");
            if (type == "Text") shown = c.value("text", "");
            // An id missing from the sheet becomes "?", so the label is listed as a fault instead
            // of at() throwing and ending the walk. A label with several ids is compared by its
            // first.
            if (type == "UIWjTextInt") want = dyn.count(c.at("key")[0].get<int>()) ? dyn.at(c.at("key")[0].get<int>()) : "?";
            if (type == "UIWjTextTag") {
                const auto at = std::find(kTextTagNames.begin(), kTextTagNames.end(), c.at("textTag").get<std::string>());
                want = fixed.count(static_cast<int>(at - kTextTagNames.begin())) ? fixed.at(static_cast<int>(at - kTextTagNames.begin())) : "?";
            }
        }
        bool word = false;
        // Bytes from 0x80 up belong to non-ASCII UTF-8 characters, so a single Chinese character
        // counts as a word, while ASCII needs two letters side by side: "X0" and "/8" are no
        // words, "Go" is one. The casts matter because isalpha is undefined for negative char
        // values.
        for (size_t i = 0; i < shown.size(); ++i)
            word |= (static_cast<unsigned char>(shown[i]) >= 0x80) ||
                    (i > 0 && std::isalpha(static_cast<unsigned char>(shown[i])) &&
                     std::isalpha(static_cast<unsigned char>(shown[i - 1])));
        if (want) {
            ++localised;
            if (shown != *want) faults.push_back(o.value("name", "") + " shows \"" + shown + "\", its sheet \"" + *want + "\"");
        } else if (word) {
            faults.push_back(o.value("name", "") + " \"" + shown + "\" is not from a text sheet");
        }
        // An object without children yields an empty array, which ends the recursion.
        const json kids = o.value("children", json::array());
        for (const auto& ch : kids) walk(ch);
    };
    walk(json::parse(in));
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    // Without this check the test would pass on a kit in which no text-sheet label was recognised.
    EXPECT_GT(localised, 0) << "the walk found the labels";
}

}  // namespace
}  // namespace apex
