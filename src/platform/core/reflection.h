#pragma once
// Each component lists its authored fields once in Fields(); the scene loader, Instantiate and
// the console's `get` all go through that one list.
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace apex {

class GameObject;
class Transform;

// A data file is wrong; the message names the file, the object path and the field.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A single value is wrong; the loader adds where it was.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Defers "@path" references until the whole tree exists and hands out "#prefab" templates.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual void DeferPath(const std::string& path, std::function<void(GameObject*)> apply) = 0;
    virtual GameObject* PrefabTemplate(const std::string& name) = 0;
};

// Maps objects of a copied tree to their copies; anything outside maps to itself.
class RemapContext {
public:
    virtual ~RemapContext() = default;
    virtual Object* Map(Object* original) const = 0;
};

// One value of a data file (scene, prefab, material). The platform's JSON reader stands behind
// it (platform/core/json_private.h); field traits read it through jsonv and other traits.
class Json;

namespace jsonv {
bool IsNull(const Json& j);
bool IsArray(const Json& j);
size_t Size(const Json& j);
// Calls `fn(i, element)` for each element of an array, in order.
void ForEach(const Json& j, const std::function<void(size_t, const Json&)>& fn);
bool IsObject(const Json& j);
// Calls `fn(key, value)` for each member of an object, in key order.
void ForEachMember(const Json& j, const std::function<void(const std::string&, const Json&)>& fn);
const std::string* String(const Json& j);  // null when not a string
std::string Kind(const Json& j);           // "number", "string", ...
}  // namespace jsonv

template <class T, class Enable = void>
struct FieldTraits;  // Read(T&, const Json&, ReadContext&), Show(const T&), Copy(T&, const T&, remap), Name()

#define APEX_PLAIN_FIELD(T)                                                \
    template <>                                                            \
    struct FieldTraits<T> {                                                \
        static void Read(T& v, const Json& j, ReadContext& ctx);           \
        static std::string Show(const T& v);                               \
        static void Copy(T& d, const T& s, const RemapContext&) { d = s; } \
        static const char* Name();                                         \
    };
APEX_PLAIN_FIELD(bool)
APEX_PLAIN_FIELD(int)
APEX_PLAIN_FIELD(float)
APEX_PLAIN_FIELD(double)
APEX_PLAIN_FIELD(std::string)
APEX_PLAIN_FIELD(Vector2)
APEX_PLAIN_FIELD(Vector3)
APEX_PLAIN_FIELD(Quaternion)
APEX_PLAIN_FIELD(Color)

std::string ShowFloat(double v);

// Enumerations are authored as their integer value.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(T& v, const Json& j, ReadContext& ctx) {
        int i = 0;
        FieldTraits<int>::Read(i, j, ctx);
        v = static_cast<T>(i);
    }
    static std::string Show(const T& v) { return std::to_string(static_cast<int>(v)); }
    static void Copy(T& d, const T& s, const RemapContext&) { d = s; }
    static const char* Name() { return "integer"; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
        if (!jsonv::IsArray(j)) throw FieldError("expected an array, got " + jsonv::Kind(j));
        v.clear();
        v.resize(jsonv::Size(j));  // sized once so deferred references keep their element address
        jsonv::ForEach(j, [&](size_t i, const Json& e) {
            try {
                FieldTraits<T>::Read(v[i], e, ctx);
            } catch (const FieldError& err) {
                throw FieldError("[" + std::to_string(i) + "]: " + err.what());
            }
        });
    }
    static std::string Show(const std::vector<T>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) s += ", ";
            if constexpr (std::is_same_v<T, bool>)
                s += FieldTraits<bool>::Show(static_cast<bool>(v[i]));
            else
                s += FieldTraits<T>::Show(v[i]);
        }
        return s + "]";
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const RemapContext& r) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>)
                d[i] = s[i];
            else
                FieldTraits<T>::Copy(d[i], s[i], r);
        }
    }
    static const char* Name() { return "array"; }
};

// Defined in game_object.h: turns the object a path named into the referenced type.
template <class T>
T* ResolveRefTarget(GameObject* go);
std::string DescribeObject(const Object* o);  // path of an object or component, "null" if none

template <class T>
struct FieldTraits<Ref<T>> {
    static void Read(Ref<T>& v, const Json& j, ReadContext& ctx) {
        if (jsonv::IsNull(j)) {
            v.Reset();
            return;
        }
        const std::string* s = jsonv::String(j);
        if (!s || s->size() < 2 || ((*s)[0] != '@' && (*s)[0] != '#'))
            throw FieldError("expected \"@path\", \"#prefab\" or null, got " + (s ? "\"" + *s + "\"" : jsonv::Kind(j)));
        if ((*s)[0] == '#') {
            GameObject* tmpl = ctx.PrefabTemplate(s->substr(1));
            v.Reset(ResolveRefTarget<T>(tmpl));
            return;
        }
        Ref<T>* slot = &v;
        ctx.DeferPath(s->substr(1), [slot](GameObject* go) { slot->Reset(ResolveRefTarget<T>(go)); });
    }
    static std::string Show(const Ref<T>& v) { return DescribeObject(v.get()); }
    static void Copy(Ref<T>& d, const Ref<T>& s, const RemapContext& r) { d.Reset(static_cast<T*>(r.Map(s.get()))); }
    static const char* Name() { return "reference"; }
};

struct FieldOps {
    void (*read)(void* field, const Json& j, ReadContext& ctx);
    std::string (*show)(const void* field);
    void (*copy)(void* dst, const void* src, const RemapContext& remap);
    const char* typeName;
};

template <class T>
const FieldOps& OpsFor() {
    static const FieldOps ops{
        [](void* f, const Json& j, ReadContext& c) { FieldTraits<T>::Read(*static_cast<T*>(f), j, c); },
        [](const void* f) { return FieldTraits<T>::Show(*static_cast<const T*>(f)); },
        [](void* d, const void* s, const RemapContext& r) {
            FieldTraits<T>::Copy(*static_cast<T*>(d), *static_cast<const T*>(s), r);
        },
        FieldTraits<T>::Name()};
    return ops;
}

struct FieldRef {
    const char* name;
    void* ptr;
    const FieldOps* ops;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const FieldRef& f) = 0;
    template <class T>
    void operator()(const char* name, T& value) {
        Visit(FieldRef{name, &value, &OpsFor<T>()});
    }
};

}  // namespace apex
