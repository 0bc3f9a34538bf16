/*
 * Declares one struct for the rows of each sheet and the smaller records that GameDataGet builds
 * from them and returns by value. The row structs keep prices as raw number lists; CarPrice,
 * CarUpData, MapData and EpisodeData carry them as a coin flag and an amount. GameDataGet owns the
 * rows and is reached through its static Instance, so it has to be constructed before code that
 * uses that pointer.
 */
#pragma once
// The read-only configuration sheets (assets/data/<resource name>.json) and the value records
// built from their rows. Every sheet is checked when it loads; a wrong sheet throws DataError
// naming the file, the row and the field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_types.h"

namespace apex {

struct PlayerConfigSheet {
    int32_t defaultcoins = 0, defaultdiamond = 0, defaultnos = 0, defaultcoinsByAds = 0, defaultnosByAds = 0;
};

// One upgrade level of a car. Rows with the same carid stand together, and only the first one's
// rate has to be a valid class.
struct CarInfoConfigSheet {
    int32_t objid = 0, carid = 0, level = 0;
    std::string carname, carname2, rate;
    std::vector<int32_t> price;        // price pair
    // Three numbers: price kind (0 coins, 1 tickets), price and the value reached.
    std::vector<int32_t> carMaxSpeed;  // priced steps
    std::vector<int32_t> carAcc;
    std::vector<int32_t> carBrake;
    // Same layout as the steps above, but in floats so that the value may have a fraction.
    std::vector<float> carNos;
};

// One level of an episode. The last row of an episode is its exam, marked by isexam.
struct MapInfoConfigSheet {
    int32_t episodeid = 0, episode_name = 0;
    bool isexam = false;
    // Price pair of kind and amount, like level_unlock_price below.
    std::vector<int32_t> exam_cost;
    int32_t level_name = 0;
    std::string scene_name;
    std::vector<int32_t> exam_des;
    int32_t desc = 0, mode = 0;
    float passtimer = 0;
    int32_t sceneid = 0, levelindex = 0;
    std::string limitCar;
    int32_t lap = 0, first_price = 0;
    std::vector<int32_t> price;  // coins for 1, 2, 3 stars
    int32_t record = 0, advice_car = 0;
    std::vector<int32_t> level_unlock_price;
    // Row positions in the AI sheet; the constructor rejects a sheet that points outside it.
    std::vector<int32_t> aiInfoId;
};

struct AiCarInfoConfigSheet {
    int32_t id = 0;
    std::string carname, rate;
    float maxspeed = 0, acc = 0;
};

struct GoodsInfoConfigSheet {
    int32_t id = 0, good_type = 0, page = 0;
    std::string itemName, money, discount, cost;
    int32_t picid = 0, price = 0, coinsnum = 0, diamondnum = 0, nosnum = 0;
    // Shared with the GoodInfo records made from this row, and const so that no holder can change
    // it for the others.
    std::shared_ptr<const std::vector<int32_t>> carids;
    bool rebuy = false;
    int32_t des = 0;
    std::string temp;
};

struct AiCarNameSheet {
    int32_t languageKey = 0;
    std::string English, Chinese, French, Spainish, Portuguese, German, Russian, Arabic, Japanese, Korean;
};

struct PlayerInfo {
    int32_t defaultcoins = 0, defaultdiamond = 0, defaultnos = 0, defaultcoinsByAds = 0, defaultnosByAds = 0;
};
struct CarPrice {
    bool isCoins = true;
    int32_t price = 0;
};
// One upgrade step with its price kind resolved; theValue is what the step sets, not what it
// costs.
struct CarUpData {
    bool isCoins = true;
    int32_t price = 0;
    float theValue = 0;
};
struct MapData {
    int32_t episodeid = 0;
    bool isexam = false;
    int32_t episode_name = 0, level_name = 0;
    std::string scene_name;
    int32_t desc = 0, mode = 0, sceneid = 0, levelindex = 0;
    float passtimer = 0;
    int32_t lap = 0, first_price = 0, record = 0;
    std::vector<int32_t> price;
    int32_t advice_car = 0;
    bool level_unlock_price_type = true;
    int32_t level_unlock_price = 0;
    // Set from the size of aiids, so the two agree when GetMapdata returns.
    int32_t aicount = 0;
    std::vector<int32_t> aiids;
};
struct EpisodeData {
    int32_t episode_name = 0;
    bool exam_price_type = true;
    int32_t exam_price = 0, exam_sceneid = 0, exam_level_name = 0;
    std::string exam_scene_name;
    std::vector<int32_t> exam_des;
    int32_t advice_car = 0;
};
struct AiCardData {
    int32_t id = 0;
    std::string carname;
    CarLevel cl = CarLevel::C;
    float maxspeed = 0, acc = 0;
};
struct GoodInfo {
    int32_t id = 0, good_type = 0, page = 0;
    std::string itemName, money, discount, cost;
    int32_t picid = 0, price = 0, coinsnum = 0, diamondnum = 0;
    std::shared_ptr<const std::vector<int32_t>> carids;
    int32_t nosnum = 0;
    bool rebuy = false;
    int32_t des = 0;
};

// Loads the sheets once in the constructor and has only const lookups afterwards, so references to
// its rows stay valid as long as the object lives.
class GameDataGet {
public:
    static inline GameDataGet* Instance = nullptr;

    // Loads the player, car, goods, map and AI sheets, in this order. Throws DataError.
    GameDataGet();
    ~GameDataGet();
    // Instance holds the address of one object, so copying is ruled out; this also suppresses the
    // implicit moves.
    GameDataGet(const GameDataGet&) = delete;
    GameDataGet& operator=(const GameDataGet&) = delete;

    PlayerInfo GetPlayerInfo() const;
    std::vector<CarInfoConfigSheet> GetCarInfos(int carid) const;
    CarPrice GetCarInfoCoinOrDiaAndPrice(int carid) const;
    CarLevel GetCarInfoRate(int carid) const;
    // Row `level` of the car; a level at or beyond its row count answers with the last row.
    CarUpData GetCarInfoSpeed(int carid, int level) const;
    CarUpData GetCarInfoAcc(int carid, int level) const;
    CarUpData GetCarInfoBrake(int carid, int level) const;
    // The price is cut to a whole number, while the value keeps its fraction.
    CarUpData GetCarInfoNos(int carid, int level) const;

    int MapCount() const;
    int EpisodeCount() const;
    MapData GetMapdata(int byMapid) const;
    std::optional<EpisodeData> GetEpisodeData(int byEpisodeDataId) const;
    AiCardData GetAiCarData(int byaiid) const;
    int AiCarCount() const;
    int GoodNum() const;
    // bygoodid is a row position, not the id column.
    std::optional<GoodInfo> GetGoodInfo(int bygoodid) const;

    // Sheet rows as loaded.
    const std::vector<PlayerConfigSheet>& PlayerConfigs() const { return players_; }
    const std::vector<CarInfoConfigSheet>& CarInfoConfigs() const { return cars_; }
    const std::vector<GoodsInfoConfigSheet>& GoodsInfoConfigs() const { return goods_; }
    const std::vector<MapInfoConfigSheet>& MapInfoConfigs() const { return maps_; }
    const std::vector<AiCarInfoConfigSheet>& AiCarInfoConfigs() const { return aiCars_; }

    // The driver-name sheet, read by the localisation.
    static std::vector<AiCarNameSheet> LoadAiCarNames();

private:
    // Must return a reference into cars_, since LevelRow works out the row index from its address.
    // Throws std::out_of_range for an unknown car.
    const CarInfoConfigSheet& FirstRow(int carid) const;
    const CarInfoConfigSheet& LevelRow(int carid, int level) const;

    std::vector<PlayerConfigSheet> players_;
    // The rows of one car must stay consecutive, because LevelRow stops at the first row of
    // another car.
    std::vector<CarInfoConfigSheet> cars_;
    std::vector<GoodsInfoConfigSheet> goods_;
    // Grouped by episode in rising order; EpisodeCount reads only the last row.
    std::vector<MapInfoConfigSheet> maps_;
    std::vector<AiCarInfoConfigSheet> aiCars_;
};

}  // namespace apex
