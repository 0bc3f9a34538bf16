/*
 * Converts parsed JSON into typed field values, and field values into display text. ParseJsonText
 * builds the node tree and turns a parser failure into a DataError with a line number, while the
 * jsonv functions let callers inspect a node without knowing its type. The FieldTraits readers
 * check a node's kind before they write and throw FieldError when it doesn't fit. Numeric arrays
 * pass through ReadFloats and then ReadNumber, so vectors, rotations and colours share one set of
 * checks.
 */
#include "platform/core/reflection.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/json_private.h"

namespace apex {

namespace jsonv {
bool IsNull(const Json& in) { return in->is_null(); }
bool IsArray(const Json& in) { return in->is_array(); }
size_t Size(const Json& in) { return in->size(); }
void ForEach(const Json& in, const std::function<void(size_t, const Json&)>& fn) {
    const JsonNode& j = *in;
    for (size_t i = 0; i < j.size(); ++i) fn(i, j.at(i));
}
bool IsObject(const Json& in) { return in->is_object(); }
void ForEachMember(const Json& in, const std::function<void(const std::string&, const Json&)>& fn) {
    for (auto& [k, v] : in->items()) fn(k, v);
}
// The pointer aims into the node itself, so it is good only as long as the node lives.
const std::string* String(const Json& in) { return in->is_string() ? in->get_ptr<const std::string*>() : nullptr; }
// Numbers and strings carry their value into the text, so an error message shows the input that
// was refused, such as "number 1.5".
std::string Kind(const Json& in) {
    const JsonNode& j = *in;
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "boolean";
    if (j.is_number()) return "number " + j.dump();
    if (j.is_string()) return "string \"" + j.get<std::string>() + "\"";
    if (j.is_array()) return "array";
    return "object";
}
}  // namespace jsonv

namespace {
// Only the position of the first fault matters; a second pass finds it when the DOM parser
// reports an error without one (number overflow).
struct FaultFinder : nlohmann::json_sax<JsonNode> {
    // A byte position that stays 0 unless parse_error runs; the other callbacks return true so
    // that the parse goes on.
    size_t at = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        at = position;
        return false;
    }
};
}  // namespace

JsonNode ParseJsonText(const std::string& file, const std::string& text) {
    try {
        return JsonNode::parse(text);
    } catch (const JsonNode::exception& e) {
        size_t at = text.size();
        if (auto* pe = dynamic_cast<const JsonNode::parse_error*>(&e)) {
            at = pe->byte;
        } else {
            FaultFinder f;
            JsonNode::sax_parse(text, &f);
            at = f.at;
        }
        size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + std::min(at, text.size()), '\n'));
        throw DataError(file + ": line " + std::to_string(line) + ": not valid JSON (" + e.what() + ")");
    }
}

std::string ShowFloat(double v) {
    if (std::isnan(v)) return "nan";
    char buf[64];
    // Narrowing to float first gives the shortest text that reads back as the same float: a field
    // holding 0.1f shows 0.1, not the long digits of its double value.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
}

// Integers are accepted as well, so 2 and 2.0 both read as 2.
static float ReadNumber(const JsonNode& j, const char* what = "a number") {
    if (!j.is_number()) throw FieldError(std::string("expected ") + what + ", got " + jsonv::Kind(j));
    double d = j.get<double>();
    if (!std::isfinite(d)) throw FieldError("expected a finite number");
    // Casting a double beyond float range is undefined; refuse it like a non-finite one.
    if (std::fabs(d) > 3.0e38) throw FieldError("number out of range: " + j.dump());
    return static_cast<float>(d);
}

// The caller provides room for n floats; the length is checked before anything is written to out.
static void ReadFloats(const JsonNode& j, float* out, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n)
        throw FieldError(std::string("expected ") + what + " (an array of " + std::to_string(n) + " numbers), got " +
                         (j.is_array() ? "an array of " + std::to_string(j.size()) : jsonv::Kind(j)));
    for (size_t i = 0; i < n; ++i) out[i] = ReadNumber(j[i]);
}

void FieldTraits<bool>::Read(bool& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (!j.is_boolean()) throw FieldError("expected true or false, got " + jsonv::Kind(j));
    v = j.get<bool>();
}
std::string FieldTraits<bool>::Show(const bool& v) { return v ? "true" : "false"; }
const char* FieldTraits<bool>::Name() { return "boolean"; }

void FieldTraits<int>::Read(int& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (!j.is_number_integer()) {
        if (j.is_number_float()) {
            double d = j.get<double>();
            // A number written with a decimal point or exponent passes if it has no fraction: 3.0
            // reads as 3, while 3.5 is refused. The magnitude test keeps the cast within int.
            if (d == std::floor(d) && std::fabs(d) < 2147483648.0) {
                v = static_cast<int>(d);
                return;
            }
        }
        throw FieldError("expected an integer, got " + jsonv::Kind(j));
    }
    long long x = j.get<long long>();
    // The value is held in 64 bits first, so 3000000000 is reported as out of range and not cut
    // down to fit.
    if (x < INT32_MIN || x > INT32_MAX) throw FieldError("integer out of range: " + std::to_string(x));
    v = static_cast<int>(x);
}
std::string FieldTraits<int>::Show(const int& v) { return std::to_string(v); }
const char* FieldTraits<int>::Name() { return "integer"; }

void FieldTraits<float>::Read(float& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    v = ReadNumber(j);
}
std::string FieldTraits<float>::Show(const float& v) { return ShowFloat(v); }
const char* FieldTraits<float>::Name() { return "number"; }

void FieldTraits<double>::Read(double& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (!j.is_number()) throw FieldError("expected a number, got " + jsonv::Kind(j));
    // Stored without narrowing, so the float range limit in ReadNumber doesn't apply here.
    v = j.get<double>();
}
std::string FieldTraits<double>::Show(const double& v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
const char* FieldTraits<double>::Name() { return "number"; }

void FieldTraits<std::string>::Read(std::string& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (!j.is_string()) throw FieldError("expected a string, got " + jsonv::Kind(j));
    v = j.get<std::string>();
}
std::string FieldTraits<std::string>::Show(const std::string& v) { return v; }
const char* FieldTraits<std::string>::Name() { return "string"; }

void FieldTraits<Vector2>::Read(Vector2& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    // Passes the address of x as the start of two floats, so y must stay directly after x in
    // Vector2; Vector3 is read the same way.
    ReadFloats(j, &v.x, 2, "[x, y]");
}
// "(a, b, ...)"; built by appending, which also keeps GCC 12's -Wrestrict false positive away.
static std::string Tuple(std::initializer_list<float> values) {
    std::string s = "(";
    for (float f : values) {
        // The opening bracket alone has length 1, so the separator goes in from the second value
        // on: 1 and 2 give "(1, 2)".
        if (s.size() > 1) s += ", ";
        s += ShowFloat(f);
    }
    return s += ")";
}

std::string FieldTraits<Vector2>::Show(const Vector2& v) { return Tuple({v.x, v.y}); }
const char* FieldTraits<Vector2>::Name() { return "vector2"; }

void FieldTraits<Vector3>::Read(Vector3& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    ReadFloats(j, &v.x, 3, "[x, y, z]");
}
std::string FieldTraits<Vector3>::Show(const Vector3& v) { return Tuple({v.x, v.y, v.z}); }
const char* FieldTraits<Vector3>::Name() { return "vector3"; }

// Rotations are authored as Euler angles in degrees.
void FieldTraits<Quaternion>::Read(Quaternion& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    // Reading into a temporary leaves the rotation untouched when one of the angles is refused.
    float e[3];
    ReadFloats(j, e, 3, "Euler angles [x, y, z]");
    v = Quaternion::Euler(e[0], e[1], e[2]);
}
// The angles are recovered from the quaternion, so they may differ from the authored triple while
// describing the same rotation.
std::string FieldTraits<Quaternion>::Show(const Quaternion& v) { return FieldTraits<Vector3>::Show(v.eulerAngles()); }
const char* FieldTraits<Quaternion>::Name() { return "rotation"; }

// Returns -1 for a character that is not a hex digit, which the colour reader uses to refuse the
// string.
static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
void FieldTraits<Color>::Read(Color& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1 and keeps that value when the string has only three digit pairs.
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // Takes one digit pair per step, skipping the '#': i = 2 reads characters 3 and 4 into
            // c[1]. "#FF8000" gives 255/255, 128/255 and 0/255, about 1, 0.502 and 0.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    c[i / 2] = (hi * 16 + lo) / 255.f;
            }
            // The colour is assigned only when all pairs were valid; otherwise control drops to
            // the throw below, which quotes the string.
            if (ok) {
                v = {c[0], c[1], c[2], c[3]};
                return;
            }
        }
        throw FieldError("expected a colour \"#RRGGBB\" or [r, g, b, a], got \"" + s + "\"");
    }
    // Three elements are handled apart to supply an alpha of 1. Other lengths and kinds fall
    // through to the four-element read, whose check raises the error.
    if (j.is_array() && j.size() == 3) {
        float c[3];
        ReadFloats(j, c, 3, "[r, g, b]");
        v = {c[0], c[1], c[2], 1.f};
        return;
    }
    float c[4];
    ReadFloats(j, c, 4, "[r, g, b, a]");
    v = {c[0], c[1], c[2], c[3]};
}
std::string FieldTraits<Color>::Show(const Color& v) { return Tuple({v.r, v.g, v.b, v.a}); }
const char* FieldTraits<Color>::Name() { return "colour"; }

}  // namespace apex
