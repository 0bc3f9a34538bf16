/*
 * Reads JSON data files into typed values and throws a DataError naming the file and the place
 * when something does not fit. SheetReader handles a table: its constructor finds the array of
 * rows, Select picks one, and the getters then read fields of that row. SettingsReader handles a
 * single object whose fields are reached by dotted paths; its Optional getters return nullopt for
 * an absent field but still throw for a present one of the wrong type. Both keep the parsed
 * document in a Doc, which does the lookups and reports through its reader's Fail.
 */
#include "platform/resources/data_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/json_private.h"
#include "platform/resources/assets.h"

namespace apex {
namespace {
using nlohmann::json;

// Words for error messages. Integers are tested before numbers in general, since is_number is true
// for both.
std::string Kind(const json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number_integer()) return "an integer";
    if (v.is_number()) return "a number with a fraction";
    if (v.is_string()) return "a text";
    if (v.is_array()) return "an array";
    return "an object";
}
}  // namespace

// rows and cur point into root, so root must stay unchanged once they are set. cur is null until
// the first Select, and every field lookup goes through it.
struct SheetReader::Doc {
    json root;
    const json* rows = nullptr;
    const json* cur = nullptr;

    const json& Field(const SheetReader& r, const char* field) const {
        auto it = cur->find(field);
        // Fail throws, so the end iterator is never dereferenced below.
        if (it == cur->end()) r.Fail(r.row_, field, "missing");
        return *it;
    }
    // A negative count accepts any length; otherwise the length must match exactly.
    const json& Array(const SheetReader& r, const char* field, int count) const {
        const json& v = Field(r, field);
        if (!v.is_array()) r.Fail(r.row_, field, "expected an array, got " + Kind(v));
        if (count >= 0 && v.size() != static_cast<size_t>(count))
            r.Fail(r.row_, field, "expected " + std::to_string(count) + " elements, got " + std::to_string(v.size()));
        return v;
    }
    // Takes only numbers written as integers: 3 passes, but 3.0 is parsed as a floating-point
    // number and refused.
    static int32_t IntValue(const SheetReader& r, const json& v, const std::string& field) {
        if (!v.is_number_integer()) r.Fail(r.row_, field, "expected an integer, got " + Kind(v));
        constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        // Unsigned values are compared as unsigned, because a huge one would wrap when read as
        // int64_t: 18446744073709551615 would turn into -1 and pass the range test.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(hi)
                                   : (v.get<int64_t>() < lo || v.get<int64_t>() > hi))
            r.Fail(r.row_, field, "the integer " + v.dump() + " does not fit 32 bits");
        return static_cast<int32_t>(v.get<int64_t>());
    }
    // Integers are welcome here too. The range is checked as a double before narrowing, so 1e39 is
    // reported and does not reach the cast.
    static float FloatValue(const SheetReader& r, const json& v, const std::string& field) {
        if (!v.is_number()) r.Fail(r.row_, field, "expected a number, got " + Kind(v));
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            r.Fail(r.row_, field, "the number " + v.dump() + " is out of range");
        return static_cast<float>(d);
    }
};

SheetReader::SheetReader(const std::string& resource, const std::string& arrayField, bool allowEmpty)
    : doc_(std::make_unique<Doc>()) {
    const std::string rel = "data/" + resource + ".json";
    file_ = Assets::Path(rel);
    auto text = Assets::ReadText(rel);
    if (!text) throw DataError(file_ + ": cannot read the sheet file");
    doc_->root = ParseJsonText(file_, *text);
    json& root = doc_->root;
    // The order of the tests matters: contains must succeed before root[arrayField] is used, as
    // that operator would otherwise insert a null entry.
    if (!root.is_object() || !root.contains(arrayField) || !root[arrayField].is_array())
        throw DataError(file_ + ": (root): " + arrayField + ": expected {\"" + arrayField + "\": [ rows ]}");
    doc_->rows = &root[arrayField];
    if (doc_->rows->empty() && !allowEmpty)
        throw DataError(file_ + ": (root): " + arrayField + ": the sheet has no rows");
}

// Defined here because the unique_ptr needs the complete Doc to delete it.
SheetReader::~SheetReader() = default;

size_t SheetReader::Count() const { return doc_->rows->size(); }

// Always throws. The row number is the zero-based index given to Select.
void SheetReader::Fail(size_t row, const std::string& field, const std::string& what) const {
    throw DataError(file_ + ": row " + std::to_string(row) + ": " + field + ": " + what);
}

// Makes a row current for the getters and FieldNames. The index is not checked against the array,
// so the caller must keep it below Count().
void SheetReader::Select(size_t row) {
    row_ = row;
    const json& r = (*doc_->rows)[row];
    if (!r.is_object())
        throw DataError(file_ + ": row " + std::to_string(row) + ": expected an object, got " + Kind(r));
    doc_->cur = &r;
}

// As in the other single-value getters, a failure throws before the assignment and leaves out as
// it was.
void SheetReader::Int(const char* field, int32_t& out) const {
    out = Doc::IntValue(*this, doc_->Field(*this, field), field);
}
void SheetReader::Float(const char* field, float& out) const {
    out = Doc::FloatValue(*this, doc_->Field(*this, field), field);
}
void SheetReader::Bool(const char* field, bool& out) const {
    const json& v = doc_->Field(*this, field);
    if (!v.is_boolean()) Fail(row_, field, "expected true or false, got " + Kind(v));
    out = v.get<bool>();
}
void SheetReader::String(const char* field, std::string& out) const {
    const json& v = doc_->Field(*this, field);
    if (!v.is_string()) Fail(row_, field, "expected a text, got " + Kind(v));
    out = v.get<std::string>();
}
// A missing field or wrong length leaves out untouched, but a bad element throws midway, with the
// elements before it already stored. The error names the element, as in "field[2]".
void SheetReader::Ints(const char* field, std::vector<int32_t>& out, int count) const {
    const json& v = doc_->Array(*this, field, count);
    out.clear();
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(Doc::IntValue(*this, v[i], std::string(field) + "[" + std::to_string(i) + "]"));
}
void SheetReader::Floats(const char* field, std::vector<float>& out, int count) const {
    const json& v = doc_->Array(*this, field, count);
    out.clear();
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(Doc::FloatValue(*this, v[i], std::string(field) + "[" + std::to_string(i) + "]"));
}
// Names come in sorted order, not file order, because nlohmann::json keeps its objects in a sorted
// map.
std::vector<std::string> SheetReader::FieldNames() const {
    std::vector<std::string> names;
    for (auto& [name, _] : doc_->cur->items()) names.push_back(name);
    return names;
}

struct SettingsReader::Doc {
    json root;

    // The field at a dotted path, null when it or an object on its way is absent; what is on the
    // way must be an object.
    const json* FindOptional(const SettingsReader& r, const std::string& path) const {
        // For "a.b.c" the loop steps into "a" and then "b", and the lookup after it takes "c"; a
        // path without dots skips the loop. A key that itself contains a dot cannot be reached.
        const json* obj = &root;
        size_t start = 0;
        for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
            auto it = obj->find(path.substr(start, dot - start));
            if (it == obj->end()) return nullptr;
            if (!it->is_object()) r.Fail(path.substr(0, dot), "expected an object");
            obj = &*it;
        }
        auto it = obj->find(path.substr(start));
        // A field present with the value null still gives a pointer, so the getters reject it as a
        // wrong type and do not treat it as absent.
        return it == obj->end() ? nullptr : &*it;
    }
    // The field at a dotted path; every object on the way must exist.
    const json& Find(const SettingsReader& r, const std::string& path) const {
        const json* obj = &root;
        size_t start = 0;
        for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
            auto it = obj->find(path.substr(start, dot - start));
            // The error names the path only as far as the walk got: with "b" missing in "a.b.c" it
            // reports "a.b".
            if (it == obj->end() || !it->is_object()) r.Fail(path.substr(0, dot), "expected an object");
            obj = &*it;
        }
        auto it = obj->find(path.substr(start));
        if (it == obj->end()) r.Fail(path, "missing");
        return *it;
    }
};

SettingsReader::SettingsReader(const std::string& relative, const std::string& what) : doc_(std::make_unique<Doc>()) {
    file_ = Assets::Path(relative);
    auto text = Assets::ReadText(relative);
    if (!text) throw DataError(file_ + ": missing (" + what + ")");
    doc_->root = ParseJsonText(file_, *text);
    if (!doc_->root.is_object()) throw DataError(file_ + ": expected an object at the top");
}

// Leaves root as JSON null; FromText fills it in and checks it before handing the reader out.
SettingsReader::SettingsReader() : doc_(std::make_unique<Doc>()) {}

// Does the same checks as the file constructor on text already in memory; file serves only as the
// name in error messages.
SettingsReader SettingsReader::FromText(const std::string& text, const std::string& file) {
    SettingsReader r;
    r.file_ = file;
    r.doc_->root = ParseJsonText(file, text);
    if (!r.doc_->root.is_object()) throw DataError(file + ": expected an object at the top");
    return r;
}

SettingsReader::~SettingsReader() = default;
// Moving hands over the Doc, so the moved-from reader has none and its getters must not be called.
// Doc holds no pointer back to its reader, so nothing needs updating.
SettingsReader::SettingsReader(SettingsReader&&) noexcept = default;

void SettingsReader::Fail(const std::string& path, const std::string& what) const {
    throw DataError(file_ + ": field \"" + path + "\": " + what);
}

std::string SettingsReader::String(const std::string& path) const {
    const json& v = doc_->Find(*this, path);
    if (!v.is_string()) Fail(path, "expected a string");
    return v.get<std::string>();
}

// Returns whichever of the three types the file holds. A fraction, null, array or object throws.
std::variant<bool, int, std::string> SettingsReader::Scalar(const std::string& path) const {
    const json& v = doc_->Find(*this, path);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())
                                   : (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()))
            Fail(path, "the integer " + v.dump() + " does not fit 32 bits");
        // The cast selects the variant's int alternative, and the check above guarantees the value
        // fits.
        return static_cast<int>(i);
    }
    Fail(path, "expected a string, true/false or an integer");
}

std::optional<std::string> SettingsReader::OptionalString(const std::string& path) const {
    const json* v = doc_->FindOptional(*this, path);
    if (!v) return std::nullopt;
    if (!v->is_string()) Fail(path, "expected a string");
    return v->get<std::string>();
}

std::optional<bool> SettingsReader::OptionalBool(const std::string& path) const {
    const json* v = doc_->FindOptional(*this, path);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) Fail(path, "expected true or false");
    return v->get<bool>();
}

std::optional<float> SettingsReader::OptionalFloat(const std::string& path, float lo, float hi) const {
    const json* v = doc_->FindOptional(*this, path);
    if (!v) return std::nullopt;
    if (!v->is_number()) Fail(path, "expected a number");
    const double d = v->get<double>();
    // Both bounds are allowed values. Written as a negated "inside" test, it would also refuse a
    // NaN, for which every comparison is false.
    if (!(d >= lo && d <= hi))
        Fail(path, "must be between " + ShowFloat(lo) + " and " + ShowFloat(hi) + ", got " + ShowFloat(d));
    return static_cast<float>(d);
}

std::optional<std::vector<float>> SettingsReader::OptionalFloats(const std::string& path, size_t count) const {
    const json* v = doc_->FindOptional(*this, path);
    if (!v) return std::nullopt;
    if (!v->is_array() || v->size() != count) Fail(path, "expected an array of " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) {
        const json& e = (*v)[i];
        // A non-number becomes NAN, so the finite test below rejects wrong types and out-of-range
        // numbers with one message.
        const double d = e.is_number() ? e.get<double>() : NAN;
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            Fail(path + "[" + std::to_string(i) + "]", "expected a number, got " + e.dump());
        out.push_back(static_cast<float>(d));
    }
    return out;
}

// Any length is accepted; an empty array gives an empty vector, which differs from nullopt for an
// absent field.
std::optional<std::vector<std::string>> SettingsReader::OptionalStrings(const std::string& path) const {
    const json* v = doc_->FindOptional(*this, path);
    if (!v) return std::nullopt;
    if (!v->is_array()) Fail(path, "expected an array of strings");
    std::vector<std::string> out;
    for (size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_string()) Fail(path + "[" + std::to_string(i) + "]", "expected a string");
        out.push_back((*v)[i].get<std::string>());
    }
    return out;
}

// Only the path is split at dots; the keys found inside the object are kept whole, dots included.
std::optional<std::map<std::string, std::string>> SettingsReader::OptionalStringMap(const std::string& path) const {
    const json* v = doc_->FindOptional(*this, path);
    if (!v) return std::nullopt;
    if (!v->is_object()) Fail(path, "expected an object of strings");
    std::map<std::string, std::string> out;
    for (auto& [key, value] : v->items()) {
        if (!value.is_string()) Fail(path + "." + key, "expected a string");
        out[key] = value.get<std::string>();
    }
    return out;
}

// An empty path means the top-level object. An absent field gives an empty list, the same as an
// empty object, while a present value of another type throws.
std::vector<std::string> SettingsReader::Keys(const std::string& path) const {
    const json* v = path.empty() ? &doc_->root : doc_->FindOptional(*this, path);
    std::vector<std::string> names;
    if (!v) return names;
    if (!v->is_object()) Fail(path, "expected an object");
    for (auto& [name, _] : v->items()) names.push_back(name);
    return names;
}

}  // namespace apex
