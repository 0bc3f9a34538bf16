/*
 * Loads the JSON text sheets into static tables for one language and writes the matching strings
 * into text widgets. InitDicByLuange fills the tables and has to run before a widget registers, or
 * its lookup finds nothing and logs an error. RegisterTextAndUpdate lists a widget and writes its
 * text at once; ChangeLuanage reloads the tables and goes through the same lists again. The tables
 * hold only the picked text of each row, which is why a language switch reads the sheets anew.
 * Separate helpers read a TextTag from JSON and fill placeholders in a text.
 */
#include "ui/text_luanger_manager.h"

#include <algorithm>
#include <set>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/resources/data_file.h"

namespace apex {

std::vector<LanguageSheetRecord> TextSheets::Load(const std::string& sheet, const std::string& arrayField) {
    SheetReader r(sheet, arrayField, /*allowEmpty=*/true);
    std::vector<LanguageSheetRecord> out;
    // Collects the keys met so far, so a repeat is reported with its row and never reaches the
    // tables.
    std::set<int> seen;
    r.ForEachRow([&](size_t i) {
        LanguageSheetRecord rec;
        r.Int("languageKey", rec.languageKey);
        if (!seen.insert(rec.languageKey).second)
            r.Fail(i, "languageKey", "duplicate key " + std::to_string(rec.languageKey));
        for (const std::string& name : r.FieldNames()) {
            if (name == "languageKey") continue;
            // The position found here becomes the slot in texts, which Column() indexes by
            // LanguageType value, so kLanguageColumns and that enum must keep the same order. A
            // column that is not read stays an empty string, which counts as no text when a
            // language is picked.
            auto col = std::find(kLanguageColumns.begin(), kLanguageColumns.end(), name);
            if (col == kLanguageColumns.end()) r.Fail(i, name, "unknown field");
            r.String(name.c_str(), rec.texts[static_cast<size_t>(col - kLanguageColumns.begin())]);
        }
        out.push_back(std::move(rec));
    });
    return out;
}

// Rebuilds the tables but touches no widget; ChangeLuanage adds that step. If a load throws,
// language_ also keeps its old value.
void TextLuangerManager::InitDicByLuange(LanguageType lt) {
    // Load everything first so a broken sheet leaves the current texts in place.
    auto tags = TextSheets::Load("LanguageSheetSerializableSet", "Languages");
    auto dyn = TextSheets::Load("DynamicLanguageSheetSerializableSet", "DynamicLanguages");
    auto names = TextSheets::Load("AiCarNameSheetSerializableSet", "AiCarNames");
    aiRacerName = {};
    LuangeTagDictionary = {};
    LuangeIntDictionary = {};
    // A text comes from the chosen language's column; where that is empty, from English, then from
    // the Chinese column every text is authored in, so a sheet with Chinese alone shows Chinese.
    auto pick = [lt](const LanguageSheetRecord& r) -> const std::string& {
        for (LanguageType c : {lt, LanguageType::English, LanguageType::Chinese})
            if (!r.Column(c).empty()) return r.Column(c);
        // Reached only when all the tried columns are empty. The row is still stored with an empty
        // text, so FindByTag and FindById report it as found.
        return r.Column(LanguageType::Chinese);
    };
    for (auto& r : tags) LuangeTagDictionary.emplace(static_cast<TextTag>(r.languageKey), pick(r));
    for (auto& r : dyn) LuangeIntDictionary.emplace(r.languageKey, pick(r));
    // Driver names come from the English column whatever lt is, with no fallback, and keep the
    // order of the rows.
    for (auto& r : names) aiRacerName.push_back(r.Column(LanguageType::English));
    language_ = lt;
}

void TextLuangerManager::ChangeLuanage(LanguageType lt) {
    InitDicByLuange(lt);
    // The loops run over copies, so a widget registering during the rewrite cannot invalidate the
    // iteration. Entries whose widget is gone give null and are skipped.
    auto tags = _textTag;
    auto ints = _textInts;
    for (auto& t : tags)
        if (UIWjTextTag* w = t.get()) UpdateTextTag(w);
    for (auto& t : ints)
        if (UIWjTextInt* w = t.get()) UpdateTextInt(w);
}

// Forgets the widgets only. The loaded texts stay, so widgets registered afterwards need no new
// load.
void TextLuangerManager::Clear() {
    _textTag.clear();
    _textInts.clear();
}

void TextLuangerManager::RegisterTextAndUpdate(UIWjTextTag* item) {
    if (!item) return;
    // A widget registered twice keeps a single entry but still gets its text refreshed, which
    // helps after its tag has changed.
    if (std::find(_textTag.begin(), _textTag.end(), item) == _textTag.end()) _textTag.emplace_back(item);
    UpdateTextTag(item);
}
void TextLuangerManager::RegisterTextAndUpdate(UIWjTextInt* item) {
    if (!item) return;
    if (std::find(_textInts.begin(), _textInts.end(), item) == _textInts.end()) _textInts.emplace_back(item);
    UpdateTextInt(item);
}

// With no text for the tag, the widget keeps whatever it shows now.
void TextLuangerManager::UpdateTextTag(UIWjTextTag* item) {
    auto it = LuangeTagDictionary.find(item->textTag);
    if (it == LuangeTagDictionary.end()) {
        Log::Error(item->gameObject()->Path(), ": UIWjTextTag: no text for tag ", static_cast<int>(item->textTag));
        return;
    }
    item->UpdateText(it->second);
}

// Joins the texts of all keys with line breaks: two ids with texts "A" and "B" give "A\nB". One
// missing id abandons the whole update, so a partly built text is never shown; an empty key list
// writes an empty string.
void TextLuangerManager::UpdateTextInt(UIWjTextInt* item) {
    const auto& keys = item->key;
    std::string s;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto it = LuangeIntDictionary.find(keys[i]);
        if (it == LuangeIntDictionary.end()) {
            Log::Error(item->gameObject()->Path(), ": UIWjTextInt: no text for id ", keys[i]);
            return;
        }
        if (i) s += huanhang;
        s += it->second;
    }
    item->UpdateText(s);
}

// Tells a missing key (nullopt) from a key whose text is empty; GetStringByTag turns both into an
// empty string.
std::optional<std::string> TextLuangerManager::FindByTag(TextTag tt) {
    auto it = LuangeTagDictionary.find(tt);
    if (it == LuangeTagDictionary.end()) return std::nullopt;
    return it->second;
}
std::optional<std::string> TextLuangerManager::FindById(int lid) {
    auto it = LuangeIntDictionary.find(lid);
    if (it == LuangeIntDictionary.end()) return std::nullopt;
    return it->second;
}
std::string TextLuangerManager::GetStringByTag(TextTag tt) { return FindByTag(tt).value_or(std::string()); }
std::string TextLuangerManager::GetStringById(int lid) { return FindById(lid).value_or(std::string()); }

// Accepts a tag by name or by number. A name's index in kTextTagNames is taken as the enum value,
// so that table must follow the order of TextTag.
void FieldTraits<TextTag>::Read(TextTag& v, const Json& j, ReadContext& ctx) {
    if (const std::string* name = jsonv::String(j)) {
        auto it = std::find(kTextTagNames.begin(), kTextTagNames.end(), *name);
        if (it == kTextTagNames.end()) throw FieldError("unknown text tag \"" + *name + "\"");
        v = static_cast<TextTag>(it - kTextTagNames.begin());
        return;
    }
    int i = 0;
    FieldTraits<int>::Read(i, j, ctx);
    if (i < 0 || i >= kTextTagCount)
        throw FieldError("text tag " + std::to_string(i) + " is outside 0.." + std::to_string(kTextTagCount - 1));
    v = static_cast<TextTag>(i);
}
// Gives the name for a value inside the table and the bare number otherwise, so a bad value can
// still be printed.
std::string FieldTraits<TextTag>::Show(const TextTag& v) {
    const int i = static_cast<int>(v);
    return i >= 0 && i < kTextTagCount ? std::string(kTextTagNames[static_cast<size_t>(i)]) : std::to_string(i);
}

void UIWjTextTag::UpdateText(const std::string& str) {
    if (Text* t = GetComponent<Text>()) t->text = str;
}
void UIWjTextInt::UpdateText(const std::string& str) {
    if (Text* t = GetComponent<Text>()) t->text = str;
}

// Makes one pass from left to right: "{0}/{1}" with 3 and 5 gives "3/5". Inserted values are not
// scanned again, so braces inside an argument come out unchanged.
std::string TextFormat::Format(const std::string& fmt, std::initializer_list<Arg> args) {
    std::string out;
    const std::vector<Arg> a(args);
    for (size_t i = 0; i < fmt.size(); ++i) {
        const char c = fmt[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}" and not the first
        // value.
        if ((c == '{' || c == '}') && i + 1 < fmt.size() && fmt[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = fmt.find('}', i);
            // Requires at least one character between the braces, so "{}" is not taken as a
            // placeholder; the loop below then accepts digits only.
            bool ok = close != std::string::npos && close > i + 1;
            size_t index = 0;
            for (size_t k = i + 1; ok && k < close; ++k) {
                if (fmt[k] < '0' || fmt[k] > '9')
                    ok = false;
                else
                    index = index * 10 + static_cast<size_t>(fmt[k] - '0');
            }
            if (ok && index < a.size()) {
                out += a[index].s;
                // Moves to the closing brace; the loop's own increment then steps past it.
                i = close;
                continue;
            }
            // Control falls through to the plain append, so only the "{" is copied and scanning
            // goes on right after it. For "{x}" the closing brace is then logged as stray too.
            Log::Error("text \"", fmt, "\": placeholder at ", i, " has no value");
        } else if (c == '}') {
            Log::Error("text \"", fmt, "\": stray '}' at ", i);
        }
        out += c;
    }
    return out;
}

}  // namespace apex
