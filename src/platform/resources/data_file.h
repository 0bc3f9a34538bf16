#pragma once
// The one reader of the game's JSON data files under the asset root. A sheet is
// {"<rows>": [ {field: value, ...}, ... ]}; a settings file is one object read by field paths.
// Every fault throws DataError naming the file, then the row or the field, then what is wrong:
//   ".../data/CarInfoConfigSheetSerializableSet.json: row 4: rate: ..."
//   ".../data/ads_settings.json: field \"adsId.appId\": missing"
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/reflection.h"

namespace apex {

class SheetReader {
public:
    // Reads assets/<"data/" + resource + ".json">; its `arrayField` must be an array of rows.
    SheetReader(const std::string& resource, const std::string& arrayField, bool allowEmpty = false);
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    const std::string& file() const { return file_; }
    size_t Count() const;

    [[noreturn]] void Fail(size_t row, const std::string& field, const std::string& what) const;

    // Calls `fn(row index)` with that row selected for the field readers below.
    template <class F>
    void ForEachRow(F&& fn) {
        for (size_t i = 0; i < Count(); ++i) {
            Select(i);
            fn(i);
        }
    }

    void Int(const char* field, int32_t& out) const;
    void Float(const char* field, float& out) const;
    void Bool(const char* field, bool& out) const;
    void String(const char* field, std::string& out) const;
    // `count` < 0: any length.
    void Ints(const char* field, std::vector<int32_t>& out, int count = -1) const;
    void Floats(const char* field, std::vector<float>& out, int count) const;
    // The selected row's field names, sorted.
    std::vector<std::string> FieldNames() const;

private:
    void Select(size_t row);
    struct Doc;
    std::unique_ptr<Doc> doc_;
    std::string file_;
    size_t row_ = 0;
};

class SettingsReader {
public:
    // Reads the asset `relative` ("data/ads_settings.json"); `what` says what the file is for.
    SettingsReader(const std::string& relative, const std::string& what);
    // Reads a document already in memory (a file outside the asset root); `file` names it.
    static SettingsReader FromText(const std::string& text, const std::string& file);
    ~SettingsReader();
    SettingsReader(SettingsReader&&) noexcept;
    SettingsReader(const SettingsReader&) = delete;
    SettingsReader& operator=(const SettingsReader&) = delete;

    const std::string& file() const { return file_; }
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const;
    // Fields by dotted path ("adsId.appId"); every object on the way must exist.
    std::string String(const std::string& path) const;
    // A text, true/false or an integer, whichever the field holds.
    std::variant<bool, int, std::string> Scalar(const std::string& path) const;

    // Optional fields: empty when the field, or an object on its way, is absent; a value of the
    // wrong kind (or something other than an object on the way) still fails.
    std::optional<std::string> OptionalString(const std::string& path) const;
    std::optional<bool> OptionalBool(const std::string& path) const;
    // A number within [lo, hi].
    std::optional<float> OptionalFloat(const std::string& path, float lo, float hi) const;
    // An array of exactly `count` numbers.
    std::optional<std::vector<float>> OptionalFloats(const std::string& path, size_t count) const;
    std::optional<std::vector<std::string>> OptionalStrings(const std::string& path) const;
    // An object whose every field holds a text.
    std::optional<std::map<std::string, std::string>> OptionalStringMap(const std::string& path) const;
    // The field names of the object at `path` (the top when empty), sorted; empty when absent.
    std::vector<std::string> Keys(const std::string& path = "") const;

private:
    SettingsReader();
    struct Doc;
    std::unique_ptr<Doc> doc_;
    std::string file_;
};

}  // namespace apex
