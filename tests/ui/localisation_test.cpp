/*
 * Checks how text sheets become labels on screen. The manager loads three JSON sheets for a
 * language, answers lookups by tag or by id, and rewrites the registered widgets when the language
 * changes. Its state is static, so the fixture writes a base set of sheets, loads it and clears
 * the registrations around each of its tests. A test that needs other rows overwrites a sheet and
 * then loads again. Two further tests need no scene: they cover filling placeholders and reading a
 * tag from JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/json_private.h"
#include "platform/resources/assets.h"
#include "support/ui_fixture.h"
#include "ui/text_luanger_manager.h"

namespace apex {
namespace {
namespace fs = std::filesystem;

// Text sheets in a scratch asset folder: tag texts "t<key>", id texts "d<key>".
class Localisation : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        dir = fs::temp_directory_path() / ("apex_loc_" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        Assets::SetRoot(dir.string());
        // Written afresh for each test, since some tests replace or delete a sheet. Key 3 is the
        // row that TextTag::Coin finds.
        Write("LanguageSheetSerializableSet", "Languages",
              R"({"languageKey": 0, "English": "Initial", "Chinese": "初始"},
                 {"languageKey": 3, "English": "Coins", "Chinese": "金币"})");
        Write("DynamicLanguageSheetSerializableSet", "DynamicLanguages",
              R"({"languageKey": 100, "English": "City", "Chinese": "城市"},
                 {"languageKey": 101, "English": "Coast", "Chinese": "海岸"},
                 {"languageKey": 102, "English": "Night", "Chinese": "夜晚"})");
        Write("AiCarNameSheetSerializableSet", "AiCarNames",
              R"({"languageKey": 0, "English": "Max", "Chinese": "马克斯"},
                 {"languageKey": 1, "English": "Lena", "Chinese": "莉娜"})");
        // Leaves the Chinese texts loaded and no widget registered; Clear drops the registrations
        // but not the texts, which several tests read without loading again.
        TextLuangerManager::InitDicByLuange(LanguageType::Chinese);
        TextLuangerManager::Clear();
    }
    void TearDown() override {
        TextLuangerManager::Clear();
        Assets::SetRoot("assets");
        fs::remove_all(dir);
        UiFixture::TearDown();
    }
    // `rows` is the inside of the array, without its brackets. Opening the stream truncates the
    // file, so a second call for the same sheet replaces the first.
    void Write(const std::string& sheet, const std::string& field, const std::string& rows) {
        std::ofstream(dir / "data" / (sheet + ".json")) << "{\"" << field << "\": [" << rows << "]}";
    }
    Text* Label(const std::string& name, const std::string& initial = "") {
        GameObject* g = Rect(name, nullptr, {400, 100});
        auto* t = g->AddComponent<Text>();
        t->text = initial;
        return t;
    }
    fs::path dir;
};

TEST_F(Localisation, TextsFollowTheLanguageFallingBackToEnglishThenChineseAndDriverNamesInEnglish) {
    // The rows cover a direct hit, a fall back to English and a fall back to Chinese. The choice
    // is made for each row: Korean finds its own text for key 3, but reads "City" for id 100,
    // which has no Korean.
    Write("LanguageSheetSerializableSet", "Languages",
          R"({"languageKey": 0, "English": "Initial", "Chinese": "初始"},
             {"languageKey": 3, "English": "Coins", "Chinese": "金币", "Korean": "코인"},
             {"languageKey": 5, "Chinese": "礼物"})");
    struct Case {
        LanguageType lt;
        const char* coin;
        const char* city;
    };
    for (const Case& c : {Case{LanguageType::English, "Coins", "City"}, Case{LanguageType::Chinese, "金币", "城市"},
                          Case{LanguageType::Korean, "코인", "City"}, Case{LanguageType::French, "Coins", "City"}}) {
        SCOPED_TRACE(static_cast<int>(c.lt));
        TextLuangerManager::InitDicByLuange(c.lt);
        EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Coin), c.coin);
        EXPECT_EQ(TextLuangerManager::GetStringById(100), c.city);
        EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Gift), "礼物");  // authored in Chinese alone
        // The names stay English for each language in the list, Chinese included, although the
        // sheet has Chinese names too.
        EXPECT_EQ(TextLuangerManager::aiRacerName, (std::vector<std::string>{"Max", "Lena"}));
    }
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Diamond), "");  // missing: no text
    // A missing tag reads as empty text, while FindById tells a missing id apart by returning no
    // value.
    EXPECT_FALSE(TextLuangerManager::FindById(7).has_value());
}

TEST_F(Localisation, IdWidgetsJoinSeveralTextsOnLines) {
    struct Case {
        std::vector<int> keys;
        std::string expected;
    };
    // The empty key list must blank the label: "old" becomes "". That differs from a key with no
    // row, which leaves the previous text standing.
    for (const Case& c : {Case{{100}, "城市"}, Case{{100, 101, 102}, "城市\n海岸\n夜晚"}, Case{{}, ""}}) {
        Text* t = Label("L", "old");
        auto* w = t->gameObject()->AddComponent<UIWjTextInt>();
        // The keys are set before the first frame, because that is when the widget registers and
        // writes its text.
        w->Init(c.keys);
        Frame();  // registers when it first runs
        EXPECT_EQ(t->text, c.expected);
    }
}

TEST_F(Localisation, RegistersOnceAndRefreshesTagWidgetsBeforeIdWidgets) {
    // Both widgets write to the same label, so its final text shows which of them wrote last.
    Text* shared = Label("Shared");
    auto* idw = shared->gameObject()->AddComponent<UIWjTextInt>();
    idw->Init(100);
    // Stepping a frame before the tag widget exists makes the id widget register first.
    Frame();
    auto* tagw = shared->gameObject()->AddComponent<UIWjTextTag>();
    tagw->textTag = TextTag::Coin;
    Frame();
    EXPECT_EQ(shared->text, "金币");  // the tag registered last wrote last
    // Registering either widget again must not add a second entry, so both lists stay at one.
    TextLuangerManager::RegisterTextAndUpdate(tagw);
    TextLuangerManager::RegisterTextAndUpdate(idw);
    EXPECT_EQ(TextLuangerManager::_textTag.size(), 1u);
    EXPECT_EQ(TextLuangerManager::_textInts.size(), 1u);

    // A refresh writes every tag widget, then every id widget: the id text ends on top.
    Write("DynamicLanguageSheetSerializableSet", "DynamicLanguages", R"({"languageKey": 100, "Chinese": "新城市"})");
    // Chinese is already in use, so the new text can only appear if the sheets are read again even
    // for an unchanged language.
    TextLuangerManager::ChangeLuanage(LanguageType::Chinese);
    EXPECT_EQ(shared->text, "新城市");

    TextLuangerManager::Clear();
    EXPECT_TRUE(TextLuangerManager::_textTag.empty());
    EXPECT_TRUE(TextLuangerManager::_textInts.empty());
}

TEST_F(Localisation, StartRegisterOffKeepsAuthoredTextAndMissingKeysKeepThePrevious) {
    Text* a = Label("A", "authored");
    auto* wa = a->gameObject()->AddComponent<UIWjTextTag>();
    wa->startRegister = false;
    wa->textTag = TextTag::Coin;
    Text* b = Label("B", "before");
    b->gameObject()->AddComponent<UIWjTextTag>()->textTag = TextTag::Gift;  // not in the sheet
    Text* c = Label("C", "before");
    // Key 100 has a text and 999 has none. One missing key holds back the whole join, so the label
    // keeps "before" and does not show "城市" alone.
    c->gameObject()->AddComponent<UIWjTextInt>()->Init(std::vector<int>{100, 999});
    Frame();
    EXPECT_EQ(a->text, "authored");
    // The one entry is the widget on B, which is registered although its tag has no text; the
    // widget on A stays out of the list.
    EXPECT_TRUE(TextLuangerManager::_textTag.size() == 1);
    EXPECT_EQ(b->text, "before");
    EXPECT_EQ(c->text, "before");
    EXPECT_TRUE(Log::Contains("no text for tag 5"));
}

TEST_F(Localisation, RefreshSkipsDestroyedWidgets) {
    Text* t = Label("Gone");
    t->gameObject()->AddComponent<UIWjTextTag>()->textTag = TextTag::Coin;
    Frame();
    Destroy(t->gameObject());
    Frame();
    // Destroying the widget does not remove its entry, so a refresh meets it in the list and has
    // to step over it.
    EXPECT_EQ(TextLuangerManager::_textTag.size(), 1u);
    EXPECT_NO_THROW(TextLuangerManager::ChangeLuanage(LanguageType::English));
}

TEST_F(Localisation, BrokenSheetsNameFileRowAndFieldAndKeepTheLoadedTexts) {
    struct Case {
        std::string rows, fragment;
    };
    // Rows count from 0, so the second of two equal keys is reported as row 1. The other cases
    // have one row each and fail at row 0.
    for (const Case& c : {Case{R"({"languageKey": 1}, {"languageKey": 1})", "row 1: languageKey: duplicate key 1"},
                          Case{R"({"Chinese": "x"})", "row 0: languageKey: missing"},
                          Case{R"({"languageKey": 1, "Chinese": 5})", "row 0: Chinese: expected a text"},
                          Case{R"({"languageKey": 1, "Klingon": "x"})", "row 0: Klingon: unknown field"}}) {
        Write("LanguageSheetSerializableSet", "Languages", c.rows);
        try {
            TextLuangerManager::InitDicByLuange(LanguageType::English);
            // Reached only when the load did not throw, so a broken sheet that is accepted fails
            // the test.
            ADD_FAILURE() << c.rows;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("LanguageSheetSerializableSet.json"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // The failed load asked for English, yet the Chinese text from SetUp still answers: a
        // broken sheet must not disturb what was loaded before.
        EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Coin), "金币");
    }
    fs::remove(dir / "data" / "AiCarNameSheetSerializableSet.json");
    EXPECT_THROW(TextLuangerManager::InitDicByLuange(LanguageType::English), DataError);
}

TEST(TextFormatTest, FillsNumberedPlaceholdersAndLiteralBraces) {
    struct Case {
        std::string fmt;
        std::string expected;
    };
    // The arguments are "Vortex" for 0 and the number 3 for 1, in any order and as often as
    // wanted. Doubled braces give literal ones, so "{{0}}" becomes "{0}". An index past the
    // arguments such as "{2}", a lone brace and a name in braces stay as written.
    for (const Case& c : {Case{"{0}已解锁！", "Vortex已解锁！"}, Case{"从{0}级升级到{1}级", "从Vortex级升级到3级"},
                          Case{"{1}-{0}-{1}", "3-Vortex-3"}, Case{"{{0}} {0}", "{0} Vortex"},
                          Case{"{2} left", "{2} left"}, Case{"a } b {x}", "a } b {x}"}, Case{"no braces", "no braces"}})
        EXPECT_EQ(TextFormat::Format(c.fmt, {"Vortex", 3}), c.expected) << c.fmt;
}

}  // namespace
}  // namespace apex

namespace apex {
namespace {
TEST(TextTagField, ReadsNamesAndNumbersAndRejectsOthers) {
    // The interface asks for these two functions; empty versions are enough for reading a tag,
    // which is a plain value.
    struct Ctx : ReadContext {
        void DeferPath(const std::string&, std::function<void(GameObject*)>) override {}
        GameObject* PrefabTemplate(const std::string&) override { return nullptr; }
    } ctx;
    TextTag t{};
    // The inner quotes belong to the JSON, so this parses as a string; 97 further down parses as a
    // number.
    FieldTraits<TextTag>::Read(t, Json::parse(R"("_7Days_gifts")"), ctx);
    EXPECT_EQ(t, TextTag::_7Days_gifts);
    FieldTraits<TextTag>::Read(t, Json::parse("97"), ctx);
    EXPECT_EQ(FieldTraits<TextTag>::Show(t), "PLAY");
    // Names are matched by case: "Play" fails although 97 is shown as "PLAY". The numbers 106 and
    // -1 are refused, and so is a boolean.
    for (const char* bad : {R"("Play")", "106", "-1", "true"})
        EXPECT_THROW(FieldTraits<TextTag>::Read(t, Json::parse(bad), ctx), FieldError) << bad;
}
}  // namespace
}  // namespace apex
