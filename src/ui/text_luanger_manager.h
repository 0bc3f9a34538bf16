#pragma once
// Localised texts: the static sheet keyed by TextTag, the dynamic sheet keyed by text ids that
// other sheets name, and the opponent driver names. Text widgets register so a language change
// rewrites them all.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"
#include "ui/language.h"

namespace apex {

// One row of a text sheet: the key and one text per language column.
struct LanguageSheetRecord {
    int32_t languageKey = 0;
    std::array<std::string, kLanguageCount> texts;
    const std::string& Column(LanguageType lt) const { return texts[static_cast<size_t>(lt)]; }
};

class TextSheets {
public:
    // Reads assets/data/<sheet>.json: {"<arrayField>": [records]}. Throws DataError naming the
    // file, the row and the field; duplicate keys are an error.
    static std::vector<LanguageSheetRecord> Load(const std::string& sheet, const std::string& arrayField);
};

class UIWjTextTag;
class UIWjTextInt;

class TextLuangerManager {
public:
    static inline std::map<TextTag, std::string> LuangeTagDictionary;
    static inline std::map<int, std::string> LuangeIntDictionary;
    static inline std::vector<Ref<UIWjTextTag>> _textTag;
    static inline std::vector<Ref<UIWjTextInt>> _textInts;
    static inline std::vector<std::string> aiRacerName;
    static inline const std::string huanhang = "\n";

    static void InitDicByLuange(LanguageType lt);
    static void ChangeLuanage(LanguageType lt);
    static void Clear();
    static void RegisterTextAndUpdate(UIWjTextTag* item);
    static void RegisterTextAndUpdate(UIWjTextInt* item);
    static void UpdateTextTag(UIWjTextTag* item);
    static void UpdateTextInt(UIWjTextInt* item);
    // Empty when the key is missing (a label then shows nothing).
    static std::string GetStringByTag(TextTag tt);
    static std::string GetStringById(int lid);
    static std::optional<std::string> FindByTag(TextTag tt);
    static std::optional<std::string> FindById(int lid);
    static LanguageType language() { return language_; }

private:
    static inline LanguageType language_ = LanguageType::English;
};

// Fills "{0}", "{1}", ... with the values; "{{" and "}}" are literal braces. A placeholder with
// no value or a stray brace is left as written and logged (an authoring fault in a sheet).
class TextFormat {
public:
    struct Arg {
        std::string s;
        Arg(const std::string& v) : s(v) {}
        Arg(const char* v) : s(v) {}
        Arg(int v) : s(std::to_string(v)) {}
        Arg(long v) : s(std::to_string(v)) {}
    };
    static std::string Format(const std::string& fmt, std::initializer_list<Arg> args);
};

class UIWjTextTag : public Component {
    APEX_COMPONENT(UIWjTextTag)
public:
    bool startRegister = true;
    TextTag textTag = TextTag::Initial;
    TextTag Tag() const { return textTag; }
    void Fields(FieldVisitor& v) override {
        v("startRegister", startRegister);
        v("textTag", textTag);
    }
    void Start() override {
        if (startRegister) TextLuangerManager::RegisterTextAndUpdate(this);
    }
    void UpdateText(const std::string& str);
};

class UIWjTextInt : public Component {
    APEX_COMPONENT(UIWjTextInt)
public:
    std::vector<int> key;
    const std::vector<int>& Key() const { return key; }
    void Fields(FieldVisitor& v) override { v("key", key); }
    void Init(int k) { key = {k}; }
    void Init(std::vector<int> keys) { key = std::move(keys); }
    void Start() override { TextLuangerManager::RegisterTextAndUpdate(this); }
    void UpdateText(const std::string& str);
};

}  // namespace apex
