/*
 * Builds object trees from JSON scene and prefab files, and copies such trees at run time. A
 * reader creates the objects with their components and fields, then runs scene generators, and
 * last resolves references written as object paths, which may point anywhere in the same file.
 * Prefabs are built once into a cache of templates kept by name, and files or callers that use one
 * receive a clone. Cloning first creates the objects and components, then copies fields while
 * redirecting references inside the tree to their copies. Faults in the data surface as DataError
 * with the file and the place in it.
 */
#include "platform/scene_io/scene_io.h"

#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/json_private.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/resources/assets.h"

namespace apex {

namespace {

class FieldCollector : public FieldVisitor {
public:
    std::vector<FieldRef> fields;
    void Visit(const FieldRef& f) override { fields.push_back(f); }
};

// The returned entries carry the pointers that the read and copy operations work through, so use
// them only while the component is alive.
std::vector<FieldRef> FieldsOf(Component& c) {
    FieldCollector fc;
    c.Fields(fc);
    return fc.fields;
}

// A reference to an object by path, held back until the whole file is built because its target may
// appear later. `where` is saved now, since the reader's current position will have moved on by
// then.
struct Deferred {
    std::string path;
    std::function<void(GameObject*)> apply;
    std::string where;  // "object path: Type.field"
};

// Names of prefabs being built at this moment, shared by nested readers so that a cycle is
// noticed.
std::set<std::string>& PrefabsLoading() {
    static std::set<std::string> s;
    return s;
}

class FileReader : public ReadContext {
public:
    explicit FileReader(std::string file) : file_(std::move(file)) {}

    std::vector<std::unique_ptr<GameObject>> roots;

    void DeferPath(const std::string& path, std::function<void(GameObject*)> apply) override {
        deferred_.push_back({path, std::move(apply), where_});
    }
    GameObject* PrefabTemplate(const std::string& name) override { return LoadTemplate(name); }

    [[noreturn]] void Fail(const std::string& objPath, const std::string& field, const std::string& msg) const {
        std::string m = file_ + ": " + (objPath.empty() ? "(root)" : objPath);
        if (!field.empty()) m += ": " + field;
        throw DataError(m + ": " + msg);
    }

    // Turns a DataError from the prefab's own file into a FieldError, so that the object or field
    // that refers to the prefab can add its own location. The final message then names both files.
    GameObject* LoadTemplate(const std::string& name) {
        try {
            return Prefabs::Get(name);
        } catch (const DataError& e) {
            throw FieldError(std::string("prefab \"") + name + "\" failed to load: " + e.what());
        }
    }

    // Builds one object and, recursively, its children. Until the name is known, errors use the
    // index, as in "UI/[2]"; after that they use the real path, as in "UI/Button". The caller owns
    // the result.
    std::unique_ptr<GameObject> BuildObject(const JsonNode& node, const std::string& parentPath, int index) {
        std::string label =
            parentPath.empty() ? "[" + std::to_string(index) + "]" : parentPath + "/[" + std::to_string(index) + "]";
        if (!node.is_object()) Fail(label, "", "expected an object, got " + jsonv::Kind(node));
        static const std::set<std::string> known{"name",     "tag",   "layer",      "active",   "position",
                                                 "rotation", "scale", "components", "children", "prefab"};
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!known.count(it.key())) Fail(label, it.key(), "unknown key");

        std::unique_ptr<GameObject> obj;
        // The prefab is cloned before the other keys are read, so they act as overrides on the
        // copy and the cached template stays unchanged. Keys that are absent leave the prefab's
        // values in place.
        if (auto p = node.find("prefab"); p != node.end()) {
            if (!p->is_string()) Fail(label, "prefab", "expected a prefab name, got " + jsonv::Kind(*p));
            GameObject* tmpl = nullptr;
            try {
                tmpl = LoadTemplate(p->get<std::string>());
            } catch (const FieldError& e) {
                Fail(label, "prefab", e.what());
            }
            obj = CloneTree(*tmpl);
        }
        if (auto n = node.find("name"); n != node.end()) {
            if (!n->is_string() || n->get<std::string>().empty())
                Fail(label, "name", "expected a non-empty string, got " + jsonv::Kind(*n));
            std::string name = n->get<std::string>();
            // A slash separates the levels of an object path, so a name holding one could not be
            // told from a parent and child.
            if (name.find('/') != std::string::npos) Fail(label, "name", "a name cannot contain '/'");
            if (obj)
                obj->name = name;
            else
                obj = std::make_unique<GameObject>(name);
        } else if (!obj) {
            // A name is required only without a prefab, which brings its own.
            Fail(label, "name", "missing");
        }
        const std::string path = parentPath.empty() ? obj->name : parentPath + "/" + obj->name;

        if (auto t = node.find("tag"); t != node.end()) {
            if (!t->is_string()) Fail(path, "tag", "expected a string, got " + jsonv::Kind(*t));
            if (!Tags::IsDefined(t->get<std::string>()))
                Fail(path, "tag", "unknown tag \"" + t->get<std::string>() + "\"");
            obj->tag = t->get<std::string>();
        }
        if (auto l = node.find("layer"); l != node.end()) {
            // A value that is neither a string nor an integer leaves this at -1 and fails the
            // range check below; accepted layers run from 0 to 31.
            int layer = -1;
            if (l->is_string())
                layer = Layers::NameToLayer(l->get<std::string>());
            else if (l->is_number_integer())
                layer = l->get<int>();
            if (layer < 0 || layer > 31 || (l->is_string() && layer < 0))
                Fail(path, "layer", "unknown layer " + jsonv::Kind(*l));
            obj->layer = layer;
        }
        ReadTransform(node, path, *obj);
        if (auto a = node.find("active"); a != node.end()) {
            if (!a->is_boolean()) Fail(path, "active", "expected true or false, got " + jsonv::Kind(*a));
            obj->SetActive(a->get<bool>());
        }
        if (auto cs = node.find("components"); cs != node.end()) {
            if (!cs->is_array()) Fail(path, "components", "expected an array, got " + jsonv::Kind(*cs));
            std::set<Component*> overridden;
            for (size_t i = 0; i < cs->size(); ++i) ReadComponent((*cs)[i], path, i, *obj, overridden);
        }
        if (auto ch = node.find("children"); ch != node.end()) {
            if (!ch->is_array()) Fail(path, "children", "expected an array, got " + jsonv::Kind(*ch));
            // Each entry adds a new child. Children that came with the prefab are kept and are not
            // matched by name.
            for (size_t i = 0; i < ch->size(); ++i) obj->AdoptChild(BuildObject((*ch)[i], path, static_cast<int>(i)));
        }
        return obj;
    }

    // Applies only the keys that are present, so a prefab's pose survives where the file is
    // silent. Each setter is called only after its variable has been read, and the null context is
    // enough because these values hold no object references.
    void ReadTransform(const JsonNode& node, const std::string& path, GameObject& obj) {
        NullContext none;
        auto vec = [&](const char* key, auto& out) {
            auto it = node.find(key);
            if (it == node.end()) return false;
            try {
                FieldTraits<std::decay_t<decltype(out)>>::Read(out, *it, none);
            } catch (const FieldError& e) {
                Fail(path, key, e.what());
            }
            return true;
        };
        Vector3 p;
        Quaternion r;
        Vector3 s;
        if (vec("position", p)) obj.transform()->SetLocalPosition(p);
        if (vec("rotation", r)) obj.transform()->SetLocalRotation(r);
        if (vec("scale", s)) obj.transform()->SetLocalScale(s);
    }

    // Fills an existing component of the same type if this object's list hasn't claimed it yet,
    // and otherwise adds one. With two Light components from a prefab, the first two Light entries
    // override them in order and a third creates a new one.
    void ReadComponent(const JsonNode& cj, const std::string& path, size_t index, GameObject& obj,
                       std::set<Component*>& overridden) {
        std::string label = "components[" + std::to_string(index) + "]";
        if (!cj.is_object()) Fail(path, label, "expected an object, got " + jsonv::Kind(cj));
        auto t = cj.find("type");
        if (t == cj.end() || !t->is_string()) Fail(path, label + ".type", "missing component type");
        const std::string type = t->get<std::string>();
        Component* comp = nullptr;
        for (auto& c : obj.components())  // a prefab's component of the same type is overridden
            if (type == c->TypeName() && !overridden.count(c.get())) {
                comp = c.get();
                break;
            }
        if (!comp) {
            auto created = ComponentRegistry::Create(type);
            if (!created) Fail(path, label + ".type", "unknown component type \"" + type + "\"");
            comp = obj.AddComponent(std::move(created));
        }
        // Newly created components are claimed too, so a second entry of the same type adds
        // another component instead of rewriting this one.
        overridden.insert(comp);
        std::vector<FieldRef> fields = FieldsOf(*comp);
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                if (!it->is_boolean()) Fail(path, type + ".enabled", "expected true or false, got " + jsonv::Kind(*it));
                comp->SetEnabled(it->get<bool>());
                continue;
            }
            const FieldRef* f = nullptr;
            for (auto& fr : fields)
                if (key == fr.name) f = &fr;
            if (!f) Fail(path, type + "." + key, "unknown field");
            // Set before the read because the field may call DeferPath from inside it, which
            // stores this text for later errors.
            where_ = path + ": " + type + "." + key;
            try {
                f->ops->read(f->ptr, *it, *this);
            } catch (const FieldError& e) {
                Fail(path, type + "." + key, e.what());
            }
        }
    }

    // Collects the generators before running any, so Generate can add objects without disturbing
    // the tree walk. Generators that appear during this pass are not run by it.
    void RunGenerators() {
        std::vector<std::pair<GameObject*, Component*>> gens;
        for (auto& r : roots)
            r->ForEachInTree([&](GameObject* g) {
                for (auto& c : g->components())
                    if (dynamic_cast<ISceneGenerator*>(c.get())) gens.emplace_back(g, c.get());
            });
        for (auto& [g, c] : gens) {
            try {
                dynamic_cast<ISceneGenerator*>(c)->Generate();
            } catch (const FieldError& e) {
                Fail(g->Path(), c->TypeName(), e.what());
            }
        }
    }

    // Looks up targets among this reader's roots alone, so a prefab's references stay within its
    // own tree. A missing target is an error, as is one that the field refuses.
    void ResolveDeferred() {
        for (auto& d : deferred_) {
            GameObject* target = FindInRoots(d.path);
            if (!target) throw DataError(file_ + ": " + d.where + ": no object at \"@" + d.path + "\"");
            try {
                d.apply(target);
            } catch (const FieldError& e) {
                throw DataError(file_ + ": " + d.where + ": " + e.what());
            }
        }
        deferred_.clear();
    }

    GameObject* FindInRoots(const std::string& path) const { return FindByPath(roots, path); }

    const std::string& file() const { return file_; }

private:
    class NullContext : public ReadContext {
        void DeferPath(const std::string&, std::function<void(GameObject*)>) override {}
        GameObject* PrefabTemplate(const std::string&) override { return nullptr; }
    };
    std::string file_;
    std::string where_;
    std::vector<Deferred> deferred_;
};

JsonNode ParseFile(const std::string& file, const std::string& text) { return ParseJsonText(file, text); }

// Handles both document shapes: a scene holds an array of root objects, a prefab is itself one
// object. A scene's "name" key is accepted but not used here.
void BuildRoots(FileReader& r, const JsonNode& doc, bool scene) {
    if (scene) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            throw DataError(r.file() + ": (root): objects: expected {\"objects\": [ ... ]}");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "name")
                throw DataError(r.file() + ": (root): " + it.key() + ": unknown key");
        const JsonNode& objs = doc["objects"];
        for (size_t i = 0; i < objs.size(); ++i) r.roots.push_back(r.BuildObject(objs[i], "", static_cast<int>(i)));
    } else {
        r.roots.push_back(r.BuildObject(doc, "", 0));
    }
    // Generators run first so that a path reference can name an object they create.
    r.RunGenerators();
    r.ResolveDeferred();
}

// Owns the templates, which belong to no scene. Each sits behind its own pointer, so its address
// stays the same as more prefabs are added.
std::map<std::string, std::unique_ptr<GameObject>>& Templates() {
    static std::map<std::string, std::unique_ptr<GameObject>> t;
    return t;
}

// Scene and prefab names are single file names without folders, hence the extra ban on slashes.
bool ValidName(const std::string& n) { return Assets::IsSafeName(n) && n.find('/') == std::string::npos; }

class CloneMap : public RemapContext {
public:
    std::unordered_map<Object*, Object*> map;
    // An object inside the cloned tree gives its copy; anything else, null included, comes back
    // unchanged. References to outside objects are therefore shared between the original and the
    // clone.
    Object* Map(Object* o) const override {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

// First pass of a clone: creates objects and components and records old to new in `m`, but copies
// no component fields. Those wait in `pairs`, since a field may refer to something further down
// the tree that has no copy yet.
std::unique_ptr<GameObject> CloneNode(const GameObject& src, CloneMap& m,
                                      std::vector<std::pair<Component*, Component*>>& pairs) {
    auto dst = std::make_unique<GameObject>(src.name);
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->SetActive(src.activeSelf());
    const Transform* st = src.transform();
    dst->transform()->SetLocalPosition(st->localPosition());
    dst->transform()->SetLocalRotation(st->localRotation());
    dst->transform()->SetLocalScale(st->localScale());
    m.map[const_cast<GameObject*>(&src)] = dst.get();
    m.map[const_cast<Transform*>(st)] = dst->transform();
    for (auto& c : src.components()) {
        auto copy = ComponentRegistry::Create(c->TypeName());
        // Copies are created through the registry by type name, so a component type that isn't
        // registered there makes its whole tree impossible to clone.
        if (!copy)
            throw DataError(std::string("cannot copy component type ") + c->TypeName() + " of \"" + src.Path() + "\"");
        copy->SetEnabled(c->enabled());
        m.map[c.get()] = copy.get();
        pairs.emplace_back(c.get(), copy.get());
        dst->AddComponent(std::move(copy));
    }
    for (auto& ch : src.children()) dst->AdoptChild(CloneNode(*ch, m, pairs));
    return dst;
}

}  // namespace

// Second pass after CloneNode. If a component's field points at child B, the map already holds B's
// copy by now, and that copy is what the new field receives.
std::unique_ptr<GameObject> CloneTree(const GameObject& original) {
    CloneMap m;
    std::vector<std::pair<Component*, Component*>> pairs;
    auto root = CloneNode(original, m, pairs);
    for (auto& [s, d] : pairs) {
        std::vector<FieldRef> sf = FieldsOf(*s), df = FieldsOf(*d);
        // Fields are matched by position, not by name, which relies on Fields visiting them in the
        // same order for two instances of one type.
        for (size_t i = 0; i < sf.size() && i < df.size(); ++i) df[i].ops->copy(df[i].ptr, sf[i].ptr, m);
    }
    return root;
}

// Hands ownership to the parent, or to the active scene, or to the persistent scene if none is
// active. The pointer returned does not own the object.
static GameObject* Place(std::unique_ptr<GameObject> copy, GameObject* parent) {
    if (parent) return parent->AdoptChild(std::move(copy));
    GameObject* raw = copy.get();
    Scene* s = SceneManager::GetActiveScene();
    if (!s) s = SceneManager::persistentScene();
    s->AddRoot(std::move(copy));
    return raw;
}

GameObject* Instantiate(GameObject* original, GameObject* parent) {
    if (!original) {
        Log::Error("Instantiate: the original is null");
        return nullptr;
    }
    // The copy keeps the original's world pose, like any other reparenting.
    return Instantiate(original, original->transform()->position(), original->transform()->rotation(), parent);
}

// The requested pose is in world space and is converted to the parent's space. With an unrotated,
// unscaled parent at (10,0,0), a position of (12,0,0) becomes local (2,0,0). The local scale stays
// as cloned.
GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation, GameObject* parent) {
    if (!original) {
        Log::Error("Instantiate: the original is null");
        return nullptr;
    }
    auto copy = CloneTree(*original);
    // The suffix is added each time, so copying "Coin(Clone)" gives "Coin(Clone)(Clone)".
    copy->name += "(Clone)";
    // The pose is in place before the copy's Awake.
    if (parent) {
        Transform* pt = parent->transform();
        copy->transform()->SetLocalPosition(pt->InverseTransformPoint(position));
        copy->transform()->SetLocalRotation(pt->rotation().inverse() * rotation);
    } else {
        copy->transform()->SetLocalPosition(position);
        copy->transform()->SetLocalRotation(rotation);
    }
    return Place(std::move(copy), parent);
}

// Leaves `out` untouched when no field has that name, so check the result before using it.
bool FindField(Component& c, const std::string& name, FieldRef& out) {
    for (auto& f : FieldsOf(c))
        if (name == f.name) {
            out = f;
            return true;
        }
    return false;
}

// The scene is created only after all objects are built and their references resolved, so a fault
// throws without leaving a partly filled scene. `file` serves only to label errors.
std::unique_ptr<Scene> SceneLoader::BuildFromText(const std::string& file, const std::string& text,
                                                  const std::string& sceneName) {
    JsonNode doc = ParseFile(file, text);
    FileReader r(file);
    BuildRoots(r, doc, true);
    auto scene = std::make_unique<Scene>(sceneName);
    for (auto& root : r.roots) scene->AddRoot(std::move(root));
    return scene;
}

// An invalid name simply doesn't exist here, whereas Build throws for it.
bool SceneLoader::Exists(const std::string& name) {
    return ValidName(name) && Assets::Exists("scenes/" + name + ".json");
}

std::unique_ptr<Scene> SceneLoader::Build(const std::string& name) {
    const std::string rel = "scenes/" + name + ".json";
    if (!ValidName(name)) throw DataError("scene name \"" + name + "\" is not a valid name");
    auto text = Assets::ReadText(rel);
    if (!text) throw DataError(Assets::Path(rel) + ": cannot read the scene file");
    return BuildFromText(Assets::Path(rel), *text, name);
}

// Connects loading by name in the scene manager to the files handled here. The lambdas capture
// nothing, so they depend on no object's lifetime.
void SceneLoader::Install() {
    SceneManager::SetSceneBuilder([](const std::string& n) { return Build(n); });
    SceneManager::SetSceneExistsCheck([](const std::string& n) { return Exists(n); });
}

bool Prefabs::Exists(const std::string& name) { return ValidName(name) && Assets::Exists("prefabs/" + name + ".json"); }

// Returns the shared template, still owned by the cache; the pointer is good until Prefabs::Clear.
// To get an object for a scene, clone it instead of placing it.
GameObject* Prefabs::Get(const std::string& name) {
    auto& t = Templates();
    if (auto it = t.find(name); it != t.end()) return it->second.get();
    const std::string rel = "prefabs/" + name + ".json";
    if (!ValidName(name)) throw DataError("prefab name \"" + name + "\" is not a valid name");
    // If A contains B and B contains A, building A asks for B, which asks for A again. A isn't
    // cached yet but is listed as loading, so this throws instead of recursing without end.
    if (PrefabsLoading().count(name)) throw DataError(Assets::Path(rel) + ": prefab refers to itself");
    auto text = Assets::ReadText(rel);
    if (!text) throw DataError(Assets::Path(rel) + ": cannot read the prefab file");
    PrefabsLoading().insert(name);
    try {
        JsonNode doc = ParseFile(Assets::Path(rel), *text);
        FileReader r(Assets::Path(rel));
        BuildRoots(r, doc, false);
        PrefabsLoading().erase(name);
        // Taken before the move below, which leaves the reader's root pointer empty.
        GameObject* raw = r.roots.front().get();
        t[name] = std::move(r.roots.front());
        return raw;
    } catch (...) {
        // Without this, a retry after a failed load would report a self-reference and hide the
        // real error. Nothing was cached, so the retry reads the file again.
        PrefabsLoading().erase(name);
        throw;
    }
}

// Destroys the templates, so pointers obtained from Get dangle afterwards; clones already made are
// separate objects and remain.
void Prefabs::Clear() { Templates().clear(); }

}  // namespace apex
