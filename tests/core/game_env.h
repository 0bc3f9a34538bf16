/*
 * Builds the surroundings in which tests run the game code. Sheets holds a JSON document for each
 * data sheet; Small() fills them with consistent rows, a test may edit them, and Env writes them
 * to a fresh folder and points the asset root at it. Env builds no manager itself; a test does so
 * afterwards. It changes process-wide state (asset root, profile store, managers, game loop,
 * prefabs), so it has to outlive what the test builds on it, and two must not overlap.
 */
#pragma once
// A throwaway asset folder with small sheets, an in-memory profile and clean managers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/game_context.h"
#include "core/game_data.h"
#include "core/player_manager.h"
#include "platform/app/game_loop.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"

namespace apex::test {

using nlohmann::json;

// mkdtemp creates the folder and overwrites the six X in tmpl itself, so the buffer has to be
// writable. The pointer it returns aims into tmpl, and the return copies the text before tmpl is
// destroyed. Removing the folder is left to the caller.
inline std::string MakeTempDir(const std::string& tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("apex-" + tag + "-XXXXXX")).string();
    char* p = mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    return p;
}

// The step prices of one row differ, so a reader that mixes up columns gives a wrong number.
// CarRow(1, 2, "B", {0, 5000}, 220, 4000) has step prices 4000, 4001, 4002 and 4000.9, and values
// 220, 3200, 2200 and 12. kind applies to the four steps, 0 for coins and 1 for tickets; price
// carries its own kind.
inline json CarRow(int carid, int level, const std::string& rate, json price, int speed, int stepPrice, int kind = 0) {
    return {{"objid", 0},
            {"carid", carid},
            {"level", level},
            {"carname", "car" + std::to_string(carid)},
            {"carname2", ""},
            {"rate", rate},
            {"price", price},
            {"carMaxSpeed", {kind, stepPrice, speed}},
            {"carAcc", {kind, stepPrice + 1, 3000 + level * 100}},
            {"carBrake", {kind, stepPrice + 2, 2000 + level * 100}},
            {"carNos", {static_cast<double>(kind), stepPrice + 0.9, 10.0 + level}}};
}

// An exam row ignores mode and uses 3, costs 30 + episode tickets and has two description ids; a
// regular row costs nothing and has none. The episode number is worked into several fields so that
// rows can be told apart: the exam of episode 1 has name 1001, cost 31 and scene 2.
inline json MapRow(int episode, bool exam, int mode = 0, std::vector<int> ai = {0, 1, 2}) {
    return {{"episodeid", episode},
            {"episode_name", 1000 + episode},
            {"isexam", exam},
            {"exam_cost", exam ? json{1, 30 + episode} : json{0, 0}},
            {"level_name", 2000},
            {"scene_name", "x"},
            {"exam_des", exam ? json{4000, 4001} : json::array()},
            {"desc", 3000},
            {"mode", exam ? 3 : mode},
            {"passtimer", 90.5},
            {"sceneid", 1 + episode},
            {"levelindex", 0},
            {"limitCar", ""},
            {"lap", 2},
            {"first_price", 1000},
            {"price", {100, 200, 300}},
            {"record", 400},
            {"advice_car", 1},
            {"level_unlock_price", {0, 700}},
            {"aiInfoId", ai}};
}

// Three cars (4, 3 and 3 rows), three episodes of three maps each (the third one the exam),
// three opponents, two goods.
struct Sheets {
    // Whole documents, each an object with one key that holds the rows. A test may replace one
    // with anything, null included, since Write dumps it unchecked.
    json player, cars, goods, maps, ai, names;

    static Sheets Small() {
        Sheets s;
        // The extra braces make the value an array with one row; without them it would be a single
        // object.
        s.player = {{"PlayerConfigs",
                     {{{"defaultcoins", 3000},
                       {"defaultdiamond", 20},
                       {"defaultnos", 5},
                       {"defaultcoinsByAds", 500},
                       {"defaultnosByAds", 2}}}}};
        json cars = json::array();
        // The rows have to stay grouped by car, as the reader rejects split ones. Car 2's steps
        // cost tickets through the last argument of CarRow.
        for (int l = 0; l < 4; ++l) cars.push_back(CarRow(0, l, "C", {0, 0}, 180 + 10 * l, l * 1000));
        for (int l = 0; l < 3; ++l) cars.push_back(CarRow(1, l, "B", {0, 5000}, 200 + 10 * l, l * 2000));
        for (int l = 0; l < 3; ++l) cars.push_back(CarRow(2, l, "A", {1, 50}, 220 + 10 * l, l * 10, 1));
        s.cars = {{"CarInfoConfigs", cars}};
        json goods = json::array();
        for (int g = 0; g < 2; ++g)
            goods.push_back({{"id", g},
                             {"good_type", 1},
                             {"page", g},
                             {"itemName", "g"},
                             {"money", "10"},
                             {"discount", ""},
                             {"cost", ""},
                             {"picid", 0},
                             {"price", 10},
                             {"coinsnum", 1000},
                             {"diamondnum", 0},
                             {"nosnum", 0},
                             {"carids", g == 1 ? json{2} : json::array()},
                             {"rebuy", g == 0},
                             {"des", 5000 + g},
                             {"temp", ""}});
        s.goods = {{"GoodsInfoConfigs", goods}};
        json maps = json::array();
        // Row 3 * e + i is map i of episode e, so row 4 is episode 1's mode 1 map. Tests address
        // rows by these numbers, and a new map in the middle would shift them.
        for (int e = 0; e < 3; ++e) {
            maps.push_back(MapRow(e, false, 0));
            maps.push_back(MapRow(e, false, 1, {2, 1}));
            maps.push_back(MapRow(e, true));
        }
        s.maps = {{"MapInfoConfigs", maps}};
        json ai = json::array();
        for (int i = 0; i < 3; ++i)
            ai.push_back({{"id", i},
                          {"carname", "AI" + std::to_string(i)},
                          {"rate", i == 2 ? "SS" : "C"},
                          {"maxspeed", 200.0 + i},
                          {"acc", 3000.0 + i}});
        s.ai = {{"AiCarInfoConfigs", ai}};
        json names = json::array();
        for (int i = 0; i < 2; ++i) {
            json n = {{"languageKey", i}};
            for (const char* l : {"English", "Chinese", "French", "Spainish", "Portuguese", "German", "Russian",
                                  "Arabic", "Japanese", "Korean"})
                n[l] = std::string(l) + std::to_string(i);
            names.push_back(n);
        }
        s.names = {{"AiCarNames", names}};
        return s;
    }

    void Write(const std::string& assetsDir) const {
        std::filesystem::create_directories(assetsDir + "/data");
        auto put = [&](const char* name, const json& j) {
            // The stream is a temporary, so the file is flushed and closed when the statement
            // ends, before anything reads it.
            std::ofstream(assetsDir + "/data/" + name + ".json") << j.dump(2);
        };
        put("PlayerConfigSheetSerializableSet", player);
        put("CarInfoConfigSheetSerializableSet", cars);
        put("GoodsInfoConfigSheetSerializableSet", goods);
        put("MapInfoConfigSheetSerializableSet", maps);
        put("AiCarInfoConfigSheetSerializableSet", ai);
        put("AiCarNameSheetSerializableSet", names);
        // The boot builds the text dictionaries; the shipped text sheets serve every fixture.
        for (const char* text : {"LanguageSheetSerializableSet", "DynamicLanguageSheetSerializableSet"})
            std::filesystem::copy_file(std::string(APEX_SOURCE_DIR) + "/assets/data/" + text + ".json",
                                       assetsDir + "/data/" + text + ".json",
                                       std::filesystem::copy_options::overwrite_existing);
    }
};

// Points the asset root at a temp folder holding `sheets`, gives the game an in-memory profile
// and tears every manager and scene down afterwards.
class Env {
public:
    // oldRoot_ takes the root before SetRoot changes it. The sheets are on disk before the root
    // points at them, and the new MemoryPrefs keeps values stored by an earlier test out of this
    // one.
    explicit Env(const Sheets& sheets = Sheets::Small()) : oldRoot_(Assets::Root()) {
        dir_ = MakeTempDir("assets");
        sheets.Write(dir_);
        Assets::SetRoot(dir_);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
    }
    // The managers go first, while the temp folder, the asset root and the test's profile are
    // still in place. The fresh MemoryPrefs at the end drops what the test stored.
    ~Env() {
        GameContext::ShutdownManagers();
        GameLoop::Reset();
        Prefabs::Clear();
        Assets::SetRoot(oldRoot_);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        std::error_code ec;
        // This overload reports a filesystem error through ec instead of throwing; an exception
        // leaving a destructor would end the process.
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }
    // Replaces a file under the asset folder, or adds one together with its parent folders. It has
    // to run before the code that reads the file.
    void WriteFile(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + rel).parent_path());
        std::ofstream(dir_ + "/" + rel) << text;
    }

private:
    std::string dir_, oldRoot_;
};

}  // namespace apex::test
