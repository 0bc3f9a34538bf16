/*
 * Checks the text sheets in the asset folder against the code and against each other. The language
 * sheet must have one row per text tag, in tag order, with both languages filled in and the right
 * placeholders. Text ids used by the configuration sheets must exist in the dynamic text sheet.
 * MissingTextIds does that search for the real data and also for a tiny made-up folder, which
 * proves that it can find a gap.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "ui/text_luanger_manager.h"

namespace apex {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(APEX_SOURCE_DIR) / "assets" / "data";

// A missing or malformed file makes parse throw, so callers check for optional sheets first.
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

TEST(TextSheet, HoldsEveryTagInOrderWithChineseAndEnglish) {
    auto rows = ReadJson(kData / "LanguageSheetSerializableSet.json")["Languages"];
    // An ASSERT, so that the loop cannot index past the last row.
    ASSERT_EQ(rows.size(), static_cast<size_t>(kTextTagCount));
    for (int i = 0; i < kTextTagCount; ++i) {
        const auto& r = rows[static_cast<size_t>(i)];
        EXPECT_EQ(r["languageKey"].get<int>(), i);
        const std::string zh = r["Chinese"], en = r["English"];
        EXPECT_FALSE(zh.empty()) << kTextTagNames[static_cast<size_t>(i)];
        EXPECT_FALSE(en.empty()) << kTextTagNames[static_cast<size_t>(i)];
        // One- and two-value messages carry their placeholders in both columns; the star prize
        // caption (94) takes the star count.
        const int params = (i >= 69 && i <= 77) || i == 94 ? 1 : i >= 78 && i <= 81 ? 2 : 0;
        // Row 70 needs {0} and must not have {1}, row 80 needs both, and row 5 may have neither.
        for (const std::string& s : {zh, en}) {
            EXPECT_EQ(s.find("{0}") != std::string::npos, params >= 1) << i << " " << s;
            EXPECT_EQ(s.find("{1}") != std::string::npos, params == 2) << i << " " << s;
        }
    }
    // These fixed pairs catch a tag inserted or removed in the middle, which would shift the later
    // numbers and the placeholder ranges above.
    EXPECT_EQ(kTextTagNames[35], "_7Days_gifts");
    EXPECT_EQ(static_cast<int>(TextTag::activated), 105);
    EXPECT_EQ(static_cast<int>(TextTag::MessageOneParameter_car_unlocked), 69);
}

// Fields of the configuration sheets that hold dynamic text ids.
const std::map<std::string, std::vector<std::string>> kTextIdFields{
    {"MapInfoConfigSheetSerializableSet", {"episode_name", "level_name", "exam_des", "desc", "des"}},
    {"GoodsInfoConfigSheetSerializableSet", {"des"}},
};

// Text ids that sheets in `data` reference but the dynamic text sheet lacks; `checked` counts
// every reference seen.
std::vector<std::string> MissingTextIds(const fs::path& data, int& checked) {
    std::set<int> ids;
    const fs::path dyn = data / "DynamicLanguageSheetSerializableSet.json";
    // Without the dynamic sheet the id set stays empty, and each reference is then reported as
    // missing.
    if (fs::exists(dyn)) {
        const auto j = ReadJson(dyn);
        for (auto& r : j.at("DynamicLanguages")) ids.insert(r.at("languageKey").get<int>());
    }
    std::vector<std::string> missing;
    checked = 0;
    for (auto& [sheet, fields] : kTextIdFields) {
        const fs::path p = data / (sheet + ".json");
        // An absent sheet is skipped and adds nothing to the count.
        if (!fs::exists(p)) continue;
        auto j = ReadJson(p);
        if (!j.is_object()) {
            missing.push_back(sheet + ": not an object");
            continue;
        }
        // Every array in the sheet is searched whatever its key. The key only goes into the
        // message.
        for (auto& [arrayName, rows] : j.items()) {
            if (!rows.is_array()) continue;
            for (size_t i = 0; i < rows.size(); ++i)
                for (const std::string& f : fields) {
                    // The fields are optional, so a row without one is passed over.
                    if (!rows[i].is_object() || !rows[i].contains(f)) continue;
                    std::vector<int> refs;
                    // A field holds either one id or a list of ids. Both end up in refs and are
                    // counted one by one.
                    if (rows[i][f].is_array()) refs = rows[i][f].get<std::vector<int>>();
                    else refs.push_back(rows[i][f].get<int>());
                    for (int id : refs) {
                        ++checked;
                        if (!ids.count(id))
                            missing.push_back(sheet + "." + arrayName + "[" + std::to_string(i) + "]." + f + ": " +
                                              std::to_string(id));
                    }
                }
        }
    }
    return missing;
}

TEST(TextSheet, EveryTextIdReferencedBySheetsExists) {
    int checked = 0;
    auto missing = MissingTextIds(kData, checked);
    for (auto& m : missing) ADD_FAILURE() << "text id not in DynamicLanguageSheetSerializableSet: " << m;
    // With no references seen the loop above proves nothing, so the test is skipped rather than
    // passed.
    if (checked == 0) GTEST_SKIP() << "no configuration sheet with text ids in assets/data yet";
}

TEST(TextSheet, TextIdCheckFindsAMissingId) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("apex_ids_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(dir / "DynamicLanguageSheetSerializableSet.json")
        << R"({"DynamicLanguages": [{"languageKey": 5}, {"languageKey": 6}]})";
    std::ofstream(dir / "MapInfoConfigSheetSerializableSet.json")
        << R"({"MapInfoConfigs": [{"level_name": 5, "exam_des": [6, 7]}]})";
    int checked = 0;
    auto missing = MissingTextIds(dir, checked);
    fs::remove_all(dir);
    // One id in level_name and two in exam_des make 3. Ids 5 and 6 are listed, so only 7 is
    // reported.
    EXPECT_EQ(checked, 3);
    EXPECT_EQ(missing, (std::vector<std::string>{"MapInfoConfigSheetSerializableSet.MapInfoConfigs[0].exam_des: 7"}));
}

}  // namespace
}  // namespace apex
