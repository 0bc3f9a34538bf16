/*
 * Turns the configuration sheets into vectors of rows and answers lookups on them. Each loader
 * fills its rows in place and checks them on the way; the constructor then checks the links
 * between sheets, for which the car and AI sheets must already be loaded. The getters lean on
 * those checks: they dereference parsed classes, index price pairs and walk the rows of a car
 * without testing again. Maps, goods and opponents are addressed by row position, cars by their
 * carid.
 */
#include "core/game_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/resources/data_file.h"

namespace apex {

// The position in the table is the enum value, so the order must match CarLevel: "A" is found at
// index 2 and becomes CarLevel::A. A new class needs an entry here and in CarLevelName, and a
// higher limit in both.
std::optional<CarLevel> ParseCarLevel(const std::string& name) {
    static const char* names[] = {"C", "B", "A", "S", "SS", "SSS"};
    for (int i = 0; i < 6; ++i)
        if (name == names[i]) return static_cast<CarLevel>(i);
    return std::nullopt;
}
const char* CarLevelName(CarLevel level) {
    static const char* names[] = {"C", "B", "A", "S", "SS", "SSS"};
    int i = static_cast<int>(level);
    // A number outside the enum gives "?" instead of reading past the table. That text does not
    // parse back to a class.
    return i >= 0 && i < 6 ? names[i] : "?";
}

namespace {
// Stream formatting keeps messages short: 2.5 prints as 2.5, where std::to_string gives 2.500000.
std::string ShowNumber(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A price is [kind, amount]: kind 0 coins, 1 tickets; an amount is never negative.
void CheckPrice(const SheetReader& r, size_t row, const char* field, int32_t kind, int32_t amount) {
    // The index goes into the field name so that the message points at the element, such as
    // price[0]. The third number of an upgrade step is not checked here.
    if (kind != 0 && kind != 1)
        r.Fail(row, std::string(field) + "[0]", std::to_string(kind) + " is not a price kind (0 coins, 1 tickets)");
    if (amount < 0) r.Fail(row, std::string(field) + "[1]", "a price is not negative, got " + std::to_string(amount));
}
// Takes a std::string because LoadMaps passes names built with an index, such as price[2]. Zero is
// accepted.
void CheckAmount(const SheetReader& r, size_t row, const std::string& field, int32_t amount) {
    if (amount < 0) r.Fail(row, field, "an amount is not negative, got " + std::to_string(amount));
}

// Later code dereferences ParseCarLevel on a stored rate without a test, so a row whose class is
// read must pass through here first.
void CheckRate(const SheetReader& r, size_t row, const std::string& rate) {
    if (!ParseCarLevel(rate)) r.Fail(row, "rate", "\"" + rate + "\" is not a car class (C, B, A, S, SS or SSS)");
}

std::vector<PlayerConfigSheet> LoadPlayers() {
    SheetReader r("PlayerConfigSheetSerializableSet", "PlayerConfigs");
    // Sized once up front, so the reference taken to a row stays valid while that row is filled.
    std::vector<PlayerConfigSheet> out(r.Count());
    r.ForEachRow([&](size_t i) {
        auto& p = out[i];
        r.Int("defaultcoins", p.defaultcoins);
        r.Int("defaultdiamond", p.defaultdiamond);
        r.Int("defaultnos", p.defaultnos);
        r.Int("defaultcoinsByAds", p.defaultcoinsByAds);
        r.Int("defaultnosByAds", p.defaultnosByAds);
        CheckAmount(r, i, "defaultcoins", p.defaultcoins);
        CheckAmount(r, i, "defaultdiamond", p.defaultdiamond);
        CheckAmount(r, i, "defaultnos", p.defaultnos);
        CheckAmount(r, i, "defaultcoinsByAds", p.defaultcoinsByAds);
        CheckAmount(r, i, "defaultnosByAds", p.defaultnosByAds);
    });
    return out;
}

// A car takes a run of consecutive rows, one for each upgrade level. Its price and class are read
// from the first row of the run, its upgrade steps from the row of the level.
std::vector<CarInfoConfigSheet> LoadCars() {
    SheetReader r("CarInfoConfigSheetSerializableSet", "CarInfoConfigs");
    std::vector<CarInfoConfigSheet> out(r.Count());
    std::vector<int32_t> seen;  // car ids in order of their first row
    r.ForEachRow([&](size_t i) {
        auto& c = out[i];
        r.Int("objid", c.objid);
        r.Int("carid", c.carid);
        r.Int("level", c.level);
        r.String("carname", c.carname);
        r.String("carname2", c.carname2);
        r.String("rate", c.rate);
        // The lengths asked for here are what the indexing below and in the getters counts on: two
        // numbers for a price pair, three for a step.
        r.Ints("price", c.price, 2);
        r.Ints("carMaxSpeed", c.carMaxSpeed, 3);
        r.Ints("carAcc", c.carAcc, 3);
        r.Ints("carBrake", c.carBrake, 3);
        r.Floats("carNos", c.carNos, 3);
        CheckPrice(r, i, "price", c.price[0], c.price[1]);
        CheckPrice(r, i, "carMaxSpeed", c.carMaxSpeed[0], c.carMaxSpeed[1]);
        CheckPrice(r, i, "carAcc", c.carAcc[0], c.carAcc[1]);
        CheckPrice(r, i, "carBrake", c.carBrake[0], c.carBrake[1]);
        // The nitro row is stored as numbers: its kind is read whole and its price truncated,
        // so both must fit what they become.
        if (c.carNos[0] != 0.f && c.carNos[0] != 1.f)
            r.Fail(i, "carNos[0]", ShowNumber(c.carNos[0]) + " is not a price kind (0 coins, 1 tickets)");
        // Written as a negated range so that NaN fails too, since every comparison with NaN is
        // false. The limit is 2^31 because a float cannot hold 2147483647 exactly; a larger value
        // would not fit the int32_t cast in GetCarInfoNos.
        if (!(c.carNos[1] >= 0.f && c.carNos[1] < 2147483648.f))
            r.Fail(i, "carNos[1]", "a price is from 0 to 2147483647, got " + ShowNumber(c.carNos[1]));
        if (c.carid < 0) r.Fail(i, "carid", "car ids start at 0, got " + std::to_string(c.carid));
        // With car ids 0, 0, 1, 0 the last row does not continue row 2, and 0 is already in seen,
        // so it fails. LevelRow would otherwise miss the stray row. Ids may skip numbers or come
        // in any order.
        bool continues = i > 0 && out[i - 1].carid == c.carid;
        if (!continues) {
            if (std::find(seen.begin(), seen.end(), c.carid) != seen.end())
                r.Fail(i, "carid", "the rows of car " + std::to_string(c.carid) + " must be consecutive");
            seen.push_back(c.carid);
            CheckRate(r, i, c.rate);  // only the first row's class is read
        }
    });
    return out;
}

// The reader comes from the constructor, which needs it again to report a bad car id against the
// right row.
std::vector<GoodsInfoConfigSheet> LoadGoods(SheetReader& r) {
    std::vector<GoodsInfoConfigSheet> out(r.Count());
    r.ForEachRow([&](size_t i) {
        auto& g = out[i];
        r.Int("id", g.id);
        r.Int("good_type", g.good_type);
        r.Int("page", g.page);
        r.String("itemName", g.itemName);
        r.String("money", g.money);
        r.String("discount", g.discount);
        r.String("cost", g.cost);
        r.Int("picid", g.picid);
        r.Int("price", g.price);
        r.Int("coinsnum", g.coinsnum);
        r.Int("diamondnum", g.diamondnum);
        r.Int("nosnum", g.nosnum);
        std::vector<int32_t> ids;
        r.Ints("carids", ids);
        // The list is frozen behind a shared pointer, so GetGoodInfo can hand it out without
        // copying the ids.
        g.carids = std::make_shared<const std::vector<int32_t>>(std::move(ids));
        r.Bool("rebuy", g.rebuy);
        r.Int("des", g.des);
        r.String("temp", g.temp);
        if (g.page < 0 || g.page > 3) r.Fail(i, "page", std::to_string(g.page) + " is not a shop page (0-3)");
        CheckAmount(r, i, "price", g.price);
        CheckAmount(r, i, "coinsnum", g.coinsnum);
        CheckAmount(r, i, "diamondnum", g.diamondnum);
        CheckAmount(r, i, "nosnum", g.nosnum);
    });
    return out;
}

// Besides the single fields, this checks the order of the rows, comparing each with the one before
// it. Rows must therefore arrive in sheet order.
std::vector<MapInfoConfigSheet> LoadMaps(SheetReader& r) {
    std::vector<MapInfoConfigSheet> out(r.Count());
    r.ForEachRow([&](size_t i) {
        auto& m = out[i];
        r.Int("episodeid", m.episodeid);
        r.Int("episode_name", m.episode_name);
        r.Bool("isexam", m.isexam);
        r.Ints("exam_cost", m.exam_cost, 2);
        r.Int("level_name", m.level_name);
        r.String("scene_name", m.scene_name);
        r.Ints("exam_des", m.exam_des);
        r.Int("desc", m.desc);
        r.Int("mode", m.mode);
        r.Float("passtimer", m.passtimer);
        r.Int("sceneid", m.sceneid);
        r.Int("levelindex", m.levelindex);
        r.String("limitCar", m.limitCar);
        r.Int("lap", m.lap);
        r.Int("first_price", m.first_price);
        r.Ints("price", m.price, 3);
        r.Int("record", m.record);
        r.Int("advice_car", m.advice_car);
        r.Ints("level_unlock_price", m.level_unlock_price, 2);
        r.Ints("aiInfoId", m.aiInfoId);
        // Checked on regular levels too, so exam_cost must be a valid pair even where isexam is
        // false.
        CheckPrice(r, i, "exam_cost", m.exam_cost[0], m.exam_cost[1]);
        CheckPrice(r, i, "level_unlock_price", m.level_unlock_price[0], m.level_unlock_price[1]);
        CheckAmount(r, i, "first_price", m.first_price);
        for (size_t k = 0; k < m.price.size(); ++k) CheckAmount(r, i, "price[" + std::to_string(k) + "]", m.price[k]);
        if (m.mode < 0 || m.mode > 3) r.Fail(i, "mode", std::to_string(m.mode) + " is not a game mode (0-3)");
        if (m.lap < 1) r.Fail(i, "lap", "a level needs at least one lap, got " + std::to_string(m.lap));
        if (m.sceneid < 0) r.Fail(i, "sceneid", "scene ids are not negative, got " + std::to_string(m.sceneid));

        // Rows are grouped by episode in ascending order; each episode ends with its exam.
        const int32_t prev = i == 0 ? -1 : out[i - 1].episodeid;
        // An episode id may repeat or rise by one: 0, 0, 1 passes this test, while 0, 0, 2 fails
        // at the third row.
        if (m.episodeid != prev && m.episodeid != prev + 1) {
            if (i == 0)
                r.Fail(i, "episodeid", "the first row must be of episode 0, got " + std::to_string(m.episodeid));
            r.Fail(i, "episodeid",
                   "episode " + std::to_string(m.episodeid) + " after episode " + std::to_string(prev) +
                       "; rows must be grouped by episode, numbered up from 0 without gaps");
        }
        // A new episode has begun, so the row before it has to be an exam. The failure is reported
        // on that earlier row, where the sheet needs the change.
        if (i > 0 && m.episodeid != prev && !out[i - 1].isexam)
            r.Fail(i - 1, "isexam", "episode " + std::to_string(prev) + " must end with its exam");
        // Together with the check above, this leaves an episode exactly one exam, which
        // GetEpisodeData relies on when it stops at the first match.
        if (i > 0 && m.episodeid == prev && out[i - 1].isexam)
            r.Fail(i - 1, "isexam", "the exam of episode " + std::to_string(prev) + " must be its last row");
        if (m.isexam && (i == 0 || out[i - 1].episodeid != m.episodeid))
            r.Fail(i, "isexam", "episode " + std::to_string(m.episodeid) + " needs a regular level before its exam");
    });
    // The last episode has no following row to trigger the check in the loop, so its ending is
    // tested here.
    if (!out.back().isexam)
        r.Fail(out.size() - 1, "isexam", "episode " + std::to_string(out.back().episodeid) + " must end with its exam");
    return out;
}

// The class is checked on every row, unlike in LoadCars, because each row is an opponent of its
// own and GetAiCarData may read any of them.
std::vector<AiCarInfoConfigSheet> LoadAiCars() {
    SheetReader r("AiCarInfoConfigSheetSerializableSet", "AiCarInfoConfigs");
    std::vector<AiCarInfoConfigSheet> out(r.Count());
    r.ForEachRow([&](size_t i) {
        auto& a = out[i];
        r.Int("id", a.id);
        r.String("carname", a.carname);
        r.String("rate", a.rate);
        r.Float("maxspeed", a.maxspeed);
        r.Float("acc", a.acc);
        CheckRate(r, i, a.rate);
    });
    return out;
}

// Splits a stored step into its parts: {1, 50, 220} becomes tickets, price 50, value 220.
CarUpData Step(const std::vector<int32_t>& v) { return {v[0] == 0, v[1], static_cast<float>(v[2])}; }
}  // namespace

GameDataGet::GameDataGet() {
    Instance = this;
    try {
        players_ = LoadPlayers();
        cars_ = LoadCars();
        // The goods and map readers outlive their loaders so that the checks below can still name
        // the sheet and row.
        SheetReader goods("GoodsInfoConfigSheetSerializableSet", "GoodsInfoConfigs");
        goods_ = LoadGoods(goods);
        SheetReader maps("MapInfoConfigSheetSerializableSet", "MapInfoConfigs");
        maps_ = LoadMaps(maps);
        aiCars_ = LoadAiCars();
        // A good unlocks cars of the car sheet; -1 first means every car.
        for (size_t i = 0; i < goods_.size(); ++i) {
            const auto& ids = *goods_[i].carids;
            for (size_t k = 0; k < ids.size(); ++k) {
                // The exception holds for the first element alone: {-1} passes, but {3, -1} fails
                // at index 1, because LoadCars refuses negative car ids.
                if (k == 0 && ids[k] == -1) continue;
                if (std::none_of(cars_.begin(), cars_.end(),
                                 [&](const CarInfoConfigSheet& c) { return c.carid == ids[k]; }))
                    goods.Fail(i, "carids[" + std::to_string(k) + "]",
                               std::to_string(ids[k]) +
                                   " is not a car of the car sheet (-1 as the only first element means every car)");
            }
        }
        // Opponents of a level must exist in the AI sheet.
        for (size_t i = 0; i < maps_.size(); ++i)
            for (size_t k = 0; k < maps_[i].aiInfoId.size(); ++k) {
                int32_t id = maps_[i].aiInfoId[k];
                // An opponent id is a row position in the AI sheet, not its id column. With 10
                // rows the valid ids are 0 to 9, so ids taken from a loaded map cannot make
                // GetAiCarData throw.
                if (id < 0 || static_cast<size_t>(id) >= aiCars_.size())
                    maps.Fail(i, "aiInfoId[" + std::to_string(k) + "]",
                              std::to_string(id) + " is outside the AI car sheet (" + std::to_string(aiCars_.size()) +
                                  " rows)");
            }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so Instance would
        // keep pointing at a dead object without this reset.
        Instance = nullptr;
        throw;
    }
}

GameDataGet::~GameDataGet() {
    // If a newer object has taken over Instance, destroying the older one leaves that pointer
    // alone.
    if (Instance == this) Instance = nullptr;
}

// Uses row 0 only. The values are matched to PlayerInfo by position and all share one type, so a
// changed field order would compile and silently mix them up.
PlayerInfo GameDataGet::GetPlayerInfo() const {
    const auto& p = players_.at(0);
    return {p.defaultcoins, p.defaultdiamond, p.defaultnos, p.defaultcoinsByAds, p.defaultnosByAds};
}

// Copies the rows in sheet order. An unknown car gives an empty list here, whereas FirstRow
// throws.
std::vector<CarInfoConfigSheet> GameDataGet::GetCarInfos(int carid) const {
    std::vector<CarInfoConfigSheet> out;
    for (const auto& c : cars_)
        if (c.carid == carid) out.push_back(c);
    return out;
}

const CarInfoConfigSheet& GameDataGet::FirstRow(int carid) const {
    for (const auto& c : cars_)
        if (c.carid == carid) return c;
    throw std::out_of_range("the car sheet has no rows for car " + std::to_string(carid));
}

const CarInfoConfigSheet& GameDataGet::LevelRow(int carid, int level) const {
    // The rows of a car are consecutive; clamp to its last row.
    size_t first = &FirstRow(carid) - cars_.data();
    size_t last = first;
    while (last + 1 < cars_.size() && cars_[last + 1].carid == carid) ++last;
    // For a car in rows 5 to 8, level 2 picks row 7, level 9 is held to row 8 and a negative level
    // gives row 5. The level column itself is not consulted.
    size_t want = first + static_cast<size_t>(std::max(0, level));
    return cars_[std::min(want, last)];
}

// This is the price of the car itself, not of an upgrade: {1, 30} comes back as isCoins false,
// price 30.
CarPrice GameDataGet::GetCarInfoCoinOrDiaAndPrice(int carid) const {
    const auto& r = FirstRow(carid);
    return {r.price[0] == 0, r.price[1]};
}
// The optional holds a value because LoadCars has checked the class of this same first row.
CarLevel GameDataGet::GetCarInfoRate(int carid) const { return *ParseCarLevel(FirstRow(carid).rate); }
CarUpData GameDataGet::GetCarInfoSpeed(int carid, int level) const { return Step(LevelRow(carid, level).carMaxSpeed); }
CarUpData GameDataGet::GetCarInfoAcc(int carid, int level) const { return Step(LevelRow(carid, level).carAcc); }
CarUpData GameDataGet::GetCarInfoBrake(int carid, int level) const { return Step(LevelRow(carid, level).carBrake); }
// Does the work of Step for the float row: {0, 1500.7, 3.5} gives coins, price 1500 and value 3.5,
// so only the value keeps its fraction.
CarUpData GameDataGet::GetCarInfoNos(int carid, int level) const {
    const auto& v = LevelRow(carid, level).carNos;
    return {static_cast<int32_t>(v[0]) == 0, static_cast<int32_t>(std::trunc(v[1])), v[2]};
}

int GameDataGet::MapCount() const { return static_cast<int>(maps_.size()); }
// Works because episode ids rise without gaps and the last row has the highest: a last id of 4
// means 5 episodes.
int GameDataGet::EpisodeCount() const { return maps_.empty() ? 0 : maps_.back().episodeid + 1; }

// A position outside the sheet throws std::out_of_range; a negative one turns into a huge size_t
// and throws as well.
MapData GameDataGet::GetMapdata(int byMapid) const {
    const auto& m = maps_.at(static_cast<size_t>(byMapid));
    MapData d;
    d.episodeid = m.episodeid;
    d.isexam = m.isexam;
    d.episode_name = m.episode_name;
    d.level_name = m.level_name;
    d.scene_name = m.scene_name;
    d.desc = m.desc;
    d.mode = m.mode;
    d.sceneid = m.sceneid;
    d.levelindex = m.levelindex;
    d.passtimer = m.passtimer;
    d.lap = m.lap;
    d.first_price = m.first_price;
    d.record = m.record;
    d.price = m.price;
    d.advice_car = m.advice_car;
    // True means coins and false means tickets, as with isCoins in CarPrice.
    d.level_unlock_price_type = m.level_unlock_price[0] == 0;
    d.level_unlock_price = m.level_unlock_price[1];
    d.aicount = static_cast<int32_t>(m.aiInfoId.size());
    d.aiids = m.aiInfoId;
    return d;
}

// The record is taken wholly from the exam row of the episode, including its name. An id without
// an exam row gives nullopt.
std::optional<EpisodeData> GameDataGet::GetEpisodeData(int byEpisodeDataId) const {
    for (const auto& m : maps_) {
        if (m.episodeid != byEpisodeDataId || !m.isexam) continue;
        EpisodeData e;
        e.episode_name = m.episode_name;
        e.exam_price_type = m.exam_cost[0] == 0;
        e.exam_price = m.exam_cost[1];
        e.exam_sceneid = m.sceneid;
        e.exam_level_name = m.level_name;
        e.exam_scene_name = m.scene_name;
        e.exam_des = m.exam_des;
        e.advice_car = m.advice_car;
        return e;
    }
    return std::nullopt;
}

// The returned id is the position asked for, not the id column of the sheet. A position outside
// the sheet throws std::out_of_range.
AiCardData GameDataGet::GetAiCarData(int byaiid) const {
    const auto& a = aiCars_.at(static_cast<size_t>(byaiid));
    return {byaiid, a.carname, *ParseCarLevel(a.rate), a.maxspeed, a.acc};
}
int GameDataGet::AiCarCount() const { return static_cast<int>(aiCars_.size()); }

int GameDataGet::GoodNum() const { return static_cast<int>(goods_.size()); }

// Unlike GetMapdata and GetAiCarData, a position outside the sheet is logged and answered with
// nullopt, so callers must test the result.
std::optional<GoodInfo> GameDataGet::GetGoodInfo(int bygoodid) const {
    if (bygoodid < 0 || bygoodid >= GoodNum()) {
        Log::Warn("超出___");
        return std::nullopt;
    }
    const auto& g = goods_.at(static_cast<size_t>(bygoodid));
    GoodInfo i;
    i.id = g.id;
    i.good_type = g.good_type;
    i.page = g.page;
    i.itemName = g.itemName;
    i.money = g.money;
    i.discount = g.discount;
    i.cost = g.cost;
    i.picid = g.picid;
    i.price = g.price;
    i.coinsnum = g.coinsnum;
    i.diamondnum = g.diamondnum;
    i.carids = g.carids;
    i.nosnum = g.nosnum;
    i.rebuy = g.rebuy;
    i.des = g.des;
    return i;
}

// Static and not part of the constructor's work, so it needs no GameDataGet object. The rows are
// not kept: each call reads the sheet again.
std::vector<AiCarNameSheet> GameDataGet::LoadAiCarNames() {
    SheetReader r("AiCarNameSheetSerializableSet", "AiCarNames");
    std::vector<AiCarNameSheet> out(r.Count());
    r.ForEachRow([&](size_t i) {
        auto& n = out[i];
        r.Int("languageKey", n.languageKey);
        r.String("English", n.English);
        r.String("Chinese", n.Chinese);
        r.String("French", n.French);
        // The text is the field name looked up in the sheet, so this spelling has to match the
        // data.
        r.String("Spainish", n.Spainish);
        r.String("Portuguese", n.Portuguese);
        r.String("German", n.German);
        r.String("Russian", n.Russian);
        r.String("Arabic", n.Arabic);
        r.String("Japanese", n.Japanese);
        r.String("Korean", n.Korean);
    });
    return out;
}

}  // namespace apex
