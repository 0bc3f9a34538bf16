/*
 * Checks the sheet reader GameDataGet against small hand-made sheets. A test builds an Env, which
 * writes the JSON sheets to a temp folder and points the asset root there; a GameDataGet built
 * after it reads that folder in its constructor, so a sheet has to be changed before that point.
 * The first tests pin lookups by their numbers, and a table of broken sheets then pins the exact
 * DataError text with file, row and field. Expected values come from Sheets::Small(), so a change
 * there moves them too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/game_env.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"

namespace apex {
namespace {
using test::Env;
using test::json;
using test::Sheets;

// Car 0 has rows for levels 0 to 3, so 4, 7 and 100 must give row 3 as well: speed 210,
// acceleration price 3001, brake 2300, nitro 13. Car 1's rows come straight after, and an
// unclamped row offset of 4 would land on car 1's first row and give speed 200.
TEST(GameDataGet, UpgradeLookupsClampToTheLastRow) {
    Env env;
    GameDataGet d;
    for (int level : {3, 4, 7, 100}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(d.GetCarInfoSpeed(0, level).theValue, d.GetCarInfoSpeed(0, 3).theValue);
        EXPECT_EQ(d.GetCarInfoAcc(0, level).price, d.GetCarInfoAcc(0, 3).price);
        EXPECT_EQ(d.GetCarInfoBrake(0, level).theValue, d.GetCarInfoBrake(0, 3).theValue);
        EXPECT_EQ(d.GetCarInfoNos(0, level).theValue, d.GetCarInfoNos(0, 3).theValue);
    }
    // Level 2 lies inside the range and keeps its own row: 180 + 10 * 2 = 200, for a step price of
    // 2 * 1000.
    EXPECT_EQ(d.GetCarInfoSpeed(0, 2).theValue, 200.f);
    EXPECT_EQ(d.GetCarInfoSpeed(0, 2).price, 2000);
    // Car 1's rows follow car 0's; its level 0 is its own first row.
    EXPECT_EQ(d.GetCarInfoSpeed(1, 0).theValue, 200.f);
    // Car 1 has three rows, so level 9 clamps to level 2, 200 + 10 * 2 = 220. The limit is the
    // car's own row count, not car 0's four.
    EXPECT_EQ(d.GetCarInfoSpeed(1, 9).theValue, 220.f);
    EXPECT_EQ(d.GetCarInfos(1).size(), 3u);
    // A car id with no rows gives an empty list instead of an error.
    EXPECT_TRUE(d.GetCarInfos(9).empty());
}

TEST(GameDataGet, NitroStepPriceIsTruncated) {
    Sheets s = Sheets::Small();
    // Row 1 is car 0 at level 1, the row GetCarInfoNos(0, 1) reads. The edit has to precede Env,
    // which writes the sheets when it is constructed.
    s.cars["CarInfoConfigs"][1]["carNos"] = {0.0, 149.9, 12.5};
    Env env(s);
    GameDataGet d;
    CarUpData u = d.GetCarInfoNos(0, 1);
    EXPECT_EQ(u.price, 149);
    EXPECT_TRUE(u.isCoins);
    EXPECT_FLOAT_EQ(u.theValue, 12.5f);
}

// A price kind of 0 means coins and 1 means tickets. Car 1 carries {0, 5000} and car 2 {1, 50};
// car 2's upgrade steps have a kind of their own, also 1, which the last check reads.
TEST(GameDataGet, BuyingPriceKindAndClass) {
    Env env;
    GameDataGet d;
    CarPrice coins = d.GetCarInfoCoinOrDiaAndPrice(1);
    EXPECT_TRUE(coins.isCoins);
    EXPECT_EQ(coins.price, 5000);
    CarPrice dia = d.GetCarInfoCoinOrDiaAndPrice(2);
    EXPECT_FALSE(dia.isCoins);
    EXPECT_EQ(dia.price, 50);
    EXPECT_EQ(d.GetCarInfoRate(2), CarLevel::A);
    EXPECT_FALSE(d.GetCarInfoSpeed(2, 1).isCoins);
}

TEST(GameDataGet, MapsEpisodesAndOpponents) {
    Sheets s = Sheets::Small();
    // A fourth episode numbered 3 makes the count 4 whatever came before.
    s.maps["MapInfoConfigs"].push_back(test::MapRow(3, false));
    // The regular level and the exam are appended as a pair, because the reader rejects an episode
    // that lacks either or has its exam before the last row. Nine maps plus these two make 11.
    s.maps["MapInfoConfigs"].push_back(test::MapRow(3, true));
    Env env(s);
    GameDataGet d;
    EXPECT_EQ(d.MapCount(), 11);
    EXPECT_EQ(d.EpisodeCount(), 4);

    // Map ids are row numbers: row 4 is the second map of episode 1, built with mode 1 and
    // opponents {2, 1}, whose order is kept. level_unlock_price {0, 700} splits into a flag, true
    // for coins, and the amount.
    MapData m = d.GetMapdata(4);
    EXPECT_EQ(m.episodeid, 1);
    EXPECT_EQ(m.mode, 1);
    EXPECT_TRUE(m.level_unlock_price_type);
    EXPECT_EQ(m.level_unlock_price, 700);
    EXPECT_EQ(m.aicount, 2);
    EXPECT_EQ(m.aiids, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(m.price, (std::vector<int32_t>{100, 200, 300}));

    // The exam fields match the episode's exam row, here row 5: exam_cost {1, 31} gives false for
    // tickets and the amount 31, and the scene is 1 + 1 = 2.
    auto e = d.GetEpisodeData(1);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->exam_price_type);
    EXPECT_EQ(e->exam_price, 31);
    EXPECT_EQ(e->exam_sceneid, 2);
    EXPECT_EQ(e->exam_des, (std::vector<int32_t>{4000, 4001}));
    // Episodes run from 0 to 3, so 4 is the first number past the end and gives an empty result.
    EXPECT_FALSE(d.GetEpisodeData(4));

    AiCardData a = d.GetAiCarData(2);
    EXPECT_EQ(a.id, 2);
    EXPECT_EQ(a.carname, "AI2");
    EXPECT_EQ(a.cl, CarLevel::SS);
    EXPECT_FLOAT_EQ(a.maxspeed, 202.f);
}

TEST(GameDataGet, GoodLookupChecksItsUpperBound) {
    Env env;
    GameDataGet d;
    ASSERT_EQ(d.GoodNum(), 2);
    auto g = d.GetGoodInfo(1);
    ASSERT_TRUE(g);
    EXPECT_EQ(*g->carids, (std::vector<int32_t>{2}));
    EXPECT_EQ(g->carids.get(), d.GoodsInfoConfigs()[1].carids.get());  // shared with the sheet
    // GoodNum() itself, here 2, is the nearest miss above the range; -1 and INT32_MIN cover the
    // lower side. A miss returns nothing and logs a message.
    for (int miss : {d.GoodNum(), -1, INT32_MIN}) {
        // Without clearing, the message of an earlier pass would satisfy the log check below.
        Log::ClearRecent();
        EXPECT_FALSE(d.GetGoodInfo(miss)) << miss;
        EXPECT_TRUE(Log::Contains("超出___")) << miss;
    }
}

// LoadAiCarNames is static and finds its sheet through the asset root, so this test needs an Env
// but no GameDataGet.
TEST(GameDataGet, DriverNames) {
    Env env;
    auto names = GameDataGet::LoadAiCarNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].English, "English1");
    EXPECT_EQ(names[1].Spainish, "Spainish1");
}

// One way to spoil a set of sheets, and the error it must cause. breakIt edits a fresh copy of
// Sheets::Small() before it is written to disk.
struct BrokenSheet {
    const char* name;
    std::function<void(Sheets&)> breakIt;
    const char* file;
    std::string message;  // after "<file>: "
};

// Row numbers in the messages count from 0 in sheet order: the cars take rows 0-3, 4-6 and 7-9,
// and episode e takes map rows 3e to 3e + 2 with the exam last. A case that edits several rows
// still expects the first offending row to be named.
TEST(GameDataGet, BrokenSheetsAreRejectedWithFileRowAndField) {
    const std::vector<BrokenSheet> cases = {
        {"missing file", [](Sheets& s) { s.maps = nullptr; }, "MapInfoConfigSheetSerializableSet",
         "cannot read the sheet file"},
        {"no array",
         [](Sheets& s) {
             // This is valid JSON whose top-level key is not the one the reader looks for.
             s.player = {{"Rows", json::array()}};
         },
         "PlayerConfigSheetSerializableSet", "(root): PlayerConfigs: expected {\"PlayerConfigs\": [ rows ]}"},
        {"no rows", [](Sheets& s) { s.player["PlayerConfigs"] = json::array(); }, "PlayerConfigSheetSerializableSet",
         "(root): PlayerConfigs: the sheet has no rows"},
        {"row not an object", [](Sheets& s) { s.ai["AiCarInfoConfigs"][1] = 5; }, "AiCarInfoConfigSheetSerializableSet",
         "row 1: expected an object, got an integer"},
        {"missing field", [](Sheets& s) { s.maps["MapInfoConfigs"][4].erase("lap"); },
         "MapInfoConfigSheetSerializableSet", "row 4: lap: missing"},
        {"text for an integer", [](Sheets& s) { s.goods["GoodsInfoConfigs"][0]["price"] = "10"; },
         "GoodsInfoConfigSheetSerializableSet", "row 0: price: expected an integer, got a text"},
        {"fraction for an integer", [](Sheets& s) { s.maps["MapInfoConfigs"][1]["lap"] = 2.5; },
         "MapInfoConfigSheetSerializableSet", "row 1: lap: expected an integer, got a number with a fraction"},
        {"integer for a text", [](Sheets& s) { s.cars["CarInfoConfigs"][0]["rate"] = 3; },
         "CarInfoConfigSheetSerializableSet", "row 0: rate: expected a text, got an integer"},
        {"text for a flag", [](Sheets& s) { s.maps["MapInfoConfigs"][2]["isexam"] = "true"; },
         "MapInfoConfigSheetSerializableSet", "row 2: isexam: expected true or false, got a text"},
        {"integer beyond 32 bits", [](Sheets& s) { s.player["PlayerConfigs"][0]["defaultcoins"] = 3000000000LL; },
         "PlayerConfigSheetSerializableSet", "row 0: defaultcoins: the integer 3000000000 does not fit 32 bits"},
        {"price pair of three",
         [](Sheets& s) {
             s.cars["CarInfoConfigs"][4]["price"] = {0, 5000, 1};
         },
         "CarInfoConfigSheetSerializableSet", "row 4: price: expected 2 elements, got 3"},
        {"priced step of two",
         [](Sheets& s) {
             s.cars["CarInfoConfigs"][1]["carAcc"] = {0, 100};
         },
         "CarInfoConfigSheetSerializableSet", "row 1: carAcc: expected 3 elements, got 2"},
        {"text inside a step", [](Sheets& s) { s.cars["CarInfoConfigs"][2]["carMaxSpeed"][2] = "fast"; },
         "CarInfoConfigSheetSerializableSet", "row 2: carMaxSpeed[2]: expected an integer, got a text"},
        {"exam cost of one", [](Sheets& s) { s.maps["MapInfoConfigs"][2]["exam_cost"] = {1}; },
         "MapInfoConfigSheetSerializableSet", "row 2: exam_cost: expected 2 elements, got 1"},
        {"unknown car class", [](Sheets& s) { s.cars["CarInfoConfigs"][4]["rate"] = "SSSS"; },
         "CarInfoConfigSheetSerializableSet", "row 4: rate: \"SSSS\" is not a car class (C, B, A, S, SS or SSS)"},
        {"car class in lower case", [](Sheets& s) { s.ai["AiCarInfoConfigs"][1]["rate"] = "s"; },
         "AiCarInfoConfigSheetSerializableSet", "row 1: rate: \"s\" is not a car class (C, B, A, S, SS or SSS)"},
        {"car rows split",
         [](Sheets& s) {
             // Rows 0 to 9 are taken, so this one becomes row 10, behind car 2. It is a proper
             // level 4 of car 0; its position alone is wrong.
             s.cars["CarInfoConfigs"].push_back(test::CarRow(0, 4, "C", {0, 0}, 230, 9000));
         },
         "CarInfoConfigSheetSerializableSet", "row 10: carid: the rows of car 0 must be consecutive"},
        {"unknown game mode", [](Sheets& s) { s.maps["MapInfoConfigs"][0]["mode"] = 4; },
         "MapInfoConfigSheetSerializableSet", "row 0: mode: 4 is not a game mode (0-3)"},
        {"first episode not 0",
         [](Sheets& s) {
             // Shifting all the rows keeps the grouping and the steps of one intact, so the first
             // number is the one fault.
             for (auto& r : s.maps["MapInfoConfigs"]) r["episodeid"] = r["episodeid"].get<int>() + 1;
         },
         "MapInfoConfigSheetSerializableSet", "row 0: episodeid: the first row must be of episode 0, got 1"},
        {"episode skipped",
         [](Sheets& s) {
             // Rows 3 to 8 go up by one, giving episodes 0, 2 and 3. The gap shows at row 3, the
             // first row after episode 0.
             for (int i = 3; i < 9; ++i)
                 s.maps["MapInfoConfigs"][i]["episodeid"] = s.maps["MapInfoConfigs"][i]["episodeid"].get<int>() + 1;
         },
         "MapInfoConfigSheetSerializableSet",
         "row 3: episodeid: episode 2 after episode 0; rows must be grouped by episode, numbered up from 0 without "
         "gaps"},
        {"episodes descending",
         [](Sheets& s) {
             // Episode 2's rows become a second group of episode 0 behind episode 1.
             for (int i = 6; i < 9; ++i) s.maps["MapInfoConfigs"][i]["episodeid"] = 0;
         },
         "MapInfoConfigSheetSerializableSet",
         "row 6: episodeid: episode 0 after episode 1; rows must be grouped by episode, numbered up from 0 without "
         "gaps"},
        {"episode without its exam", [](Sheets& s) { s.maps["MapInfoConfigs"][2]["isexam"] = false; },
         "MapInfoConfigSheetSerializableSet", "row 2: isexam: episode 0 must end with its exam"},
        {"last episode without its exam", [](Sheets& s) { s.maps["MapInfoConfigs"][8]["isexam"] = false; },
         "MapInfoConfigSheetSerializableSet", "row 8: isexam: episode 2 must end with its exam"},
        {"exam before the last row", [](Sheets& s) { s.maps["MapInfoConfigs"][4]["isexam"] = true; },
         "MapInfoConfigSheetSerializableSet", "row 4: isexam: the exam of episode 1 must be its last row"},
        {"episode of only its exam",
         [](Sheets& s) {
             // Erasing index 6 twice removes both regular levels of episode 2, since the second
             // slides into the place of the first. The exam is then row 6.
             s.maps["MapInfoConfigs"].erase(6);
             s.maps["MapInfoConfigs"].erase(6);
         },
         "MapInfoConfigSheetSerializableSet", "row 6: isexam: episode 2 needs a regular level before its exam"},
        {"opponent beyond the AI sheet",
         [](Sheets& s) {
             // Opponent ids index a sheet of three rows, so 0 passes and 3 is the first value
             // outside. The error therefore names element 1.
             s.maps["MapInfoConfigs"][4]["aiInfoId"] = {0, 3};
         },
         "MapInfoConfigSheetSerializableSet", "row 4: aiInfoId[1]: 3 is outside the AI car sheet (3 rows)"},
        {"negative opponent", [](Sheets& s) { s.maps["MapInfoConfigs"][7]["aiInfoId"] = {-1}; },
         "MapInfoConfigSheetSerializableSet", "row 7: aiInfoId[0]: -1 is outside the AI car sheet (3 rows)"},
        {"nitro price beyond 32 bits",
         [](Sheets& s) {
             // 3e9 fits a double but not a 32-bit price. Converting it would be undefined, so the
             // range has to be checked before the conversion.
             s.cars["CarInfoConfigs"][1]["carNos"] = {0.0, 3e9, 12.0};
         },
         "CarInfoConfigSheetSerializableSet", "row 1: carNos[1]: a price is from 0 to 2147483647, got 3e+09"},
        {"negative nitro price",
         [](Sheets& s) {
             s.cars["CarInfoConfigs"][1]["carNos"] = {0.0, -4.0, 12.0};
         },
         "CarInfoConfigSheetSerializableSet", "row 1: carNos[1]: a price is from 0 to 2147483647, got -4"},
        {"half a price kind",
         [](Sheets& s) {
             // carNos is read as fractional numbers, so 0.5 gets past the type check. Plain
             // truncation would turn it into 0, coins.
             s.cars["CarInfoConfigs"][2]["carNos"] = {0.5, 100.0, 12.0};
         },
         "CarInfoConfigSheetSerializableSet", "row 2: carNos[0]: 0.5 is not a price kind (0 coins, 1 tickets)"},
        {"unknown price kind",
         [](Sheets& s) {
             s.cars["CarInfoConfigs"][0]["price"] = {2, 100};
         },
         "CarInfoConfigSheetSerializableSet", "row 0: price[0]: 2 is not a price kind (0 coins, 1 tickets)"},
        {"negative step price", [](Sheets& s) { s.cars["CarInfoConfigs"][3]["carBrake"][1] = -100; },
         "CarInfoConfigSheetSerializableSet", "row 3: carBrake[1]: a price is not negative, got -100"},
        {"negative exam cost",
         [](Sheets& s) {
             s.maps["MapInfoConfigs"][2]["exam_cost"] = {1, -31};
         },
         "MapInfoConfigSheetSerializableSet", "row 2: exam_cost[1]: a price is not negative, got -31"},
        {"negative reward", [](Sheets& s) { s.maps["MapInfoConfigs"][1]["price"][2] = -300; },
         "MapInfoConfigSheetSerializableSet", "row 1: price[2]: an amount is not negative, got -300"},
        {"negative good", [](Sheets& s) { s.goods["GoodsInfoConfigs"][0]["coinsnum"] = -1000; },
         "GoodsInfoConfigSheetSerializableSet", "row 0: coinsnum: an amount is not negative, got -1000"},
        {"negative start balance", [](Sheets& s) { s.player["PlayerConfigs"][0]["defaultcoins"] = -5; },
         "PlayerConfigSheetSerializableSet", "row 0: defaultcoins: an amount is not negative, got -5"},
        {"good unlocking an unknown car",
         [](Sheets& s) {
             // Car 2 exists, so the error has to point at element 1.
             s.goods["GoodsInfoConfigs"][1]["carids"] = {2, 9};
         },
         "GoodsInfoConfigSheetSerializableSet",
         "row 1: carids[1]: 9 is not a car of the car sheet (-1 as the only first element means every car)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheets s = Sheets::Small();
        c.breakIt(s);
        Env env(s);
        // A null sheet is still written, as a file holding the text null, so the missing file case
        // has to delete it after Env has written it.
        if (s.maps.is_null()) std::filesystem::remove(env.dir() + "/data/MapInfoConfigSheetSerializableSet.json");
        try {
            GameDataGet d;
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            // The whole text is compared, path included, so a change of wording in the reader has
            // to be mirrored in the table.
            EXPECT_EQ(e.what(), env.dir() + "/data/" + c.file + ".json: " + c.message);
        }
        // A constructor that throws must not leave Instance pointing at the object that failed to
        // build.
        EXPECT_EQ(GameDataGet::Instance, nullptr);
    }
}

TEST(GameDataGet, InvalidJsonNamesTheLine) {
    // A syntax error and a number no double holds are both bad input with a line.
    for (const char* row : {"{\"id\": 0,,}", "{\"id\": 1e999}"}) {
        Env env;
        env.WriteFile("data/AiCarInfoConfigSheetSerializableSet.json",
                      std::string("{\n  \"AiCarInfoConfigs\": [\n    ") + row + "\n");
        try {
            GameDataGet d;
            ADD_FAILURE() << "accepted " << row;
        } catch (const DataError& e) {
            // rfind with position 0 tests for a prefix, so the detail that follows it may vary.
            EXPECT_EQ(std::string(e.what()).rfind(
                          env.dir() + "/data/AiCarInfoConfigSheetSerializableSet.json: line 3: not valid JSON", 0),
                      0u)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace apex
