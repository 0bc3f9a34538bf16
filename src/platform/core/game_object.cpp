/*
 * Builds and edits the object tree, in which a parent, or the scene for a root, owns each object
 * through a unique_ptr. Creating, adopting and reparenting all end in AttachTo or the scene's
 * AddRoot; AttachTo stores the object, spreads scene and liveness down its subtree, marks the
 * transform dirty and then lets Runtime refresh the tree. Moving an object therefore means
 * detaching it first and holding the returned pointer until it is attached again. The layer and
 * tag tables are process-wide and shared by all scenes.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace apex {

namespace {
// Built on first use, so a Define made during static initialisation elsewhere still finds the
// built-in entries.
std::map<int, std::string>& LayerTable() {
    static std::map<int, std::string> t{
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    return t;
}
std::set<std::string, std::less<>>& TagTable() {
    static std::set<std::string, std::less<>> t{"Untagged",   "Respawn",    "Finish",
                                                "EditorOnly", "MainCamera", "GameController"};
    return t;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    for (auto& [i, n] : LayerTable())
        if (n == name) return i;
    return -1;
}
std::string Layers::LayerToName(int layer) {
    auto it = LayerTable().find(layer);
    return it == LayerTable().end() ? std::string() : it->second;
}
void Layers::Define(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) throw std::invalid_argument("layer " + std::to_string(layer) + " is not 0..31");
    if (name.empty()) throw std::invalid_argument("layer " + std::to_string(layer) + " needs a name");
    auto& t = LayerTable();
    // With the built-in table, Define(5, "UI") returns quietly, Define(5, "HUD") throws here, and
    // Define(6, "UI") throws at the next check. Names thus stay unique, which lets NameToLayer
    // stop at its first match.
    if (auto it = t.find(layer); it != t.end()) {
        if (it->second == name) return;
        throw std::logic_error("layer " + std::to_string(layer) + " is \"" + it->second + "\", not \"" + name + "\"");
    }
    if (int other = NameToLayer(name); other >= 0)
        throw std::logic_error("layer \"" + name + "\" is already layer " + std::to_string(other));
    t.emplace(layer, std::move(name));
}
int Layers::Mask(std::initializer_list<const char*> names) {
    int m = 0;
    for (const char* n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit: {"Default", "UI", "Nope"} gives 1 | 32 = 33.
        if (l >= 0) m |= 1 << l;
    }
    return m;
}
bool Tags::IsDefined(std::string_view tag) { return TagTable().count(tag) != 0; }
void Tags::Define(std::string tag) { TagTable().insert(std::move(tag)); }

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it belongs to.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    // Taken before the move, which leaves obj empty.
    GameObject* raw = obj.get();
    if (parent) {
        raw->AttachTo(parent, parent->scene_, std::move(obj));
    } else {
        Scene* s = SceneManager::GetActiveScene();
        if (!s) s = SceneManager::persistentScene();
        s->AddRoot(std::move(obj));
    }
    return raw;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    // Only the object's own flag changes here; activeInHierarchy_ is left to the Runtime refresh.
    activeSelf_ = on;
    Runtime::RefreshTree(this, false);
}

GameObject* GameObject::GetChild(int i) const {
    if (i < 0 || i >= static_cast<int>(children_.size())) return nullptr;
    return children_[i].get();
}

// Walks one name per step, taking the first child that matches. For "START/Font_GO" the slash is
// at 5, so the step is "START" and six characters are dropped before the next round. An empty path
// gives this object itself, and a trailing slash is ignored because the rest is then empty.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == step) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    std::string p = name;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name + "/" + p;
    return p;
}

int GameObject::GetSiblingIndex() const {
    // An object with neither parent nor scene searches its own children, where it cannot be, and
    // so falls through to 0.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    int cur = GetSiblingIndex();
    // The index means the final position, counted with the object already taken out. Moving A to 2
    // in [A, B, C] leaves [B, C] after the erase and [B, C, A] after the insert.
    index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (cur == index) return;
    auto self = std::move((*list)[cur]);
    list->erase(list->begin() + cur);
    list->insert(list->begin() + index, std::move(self));
}

// Hands ownership to the caller, or null when no list holds the object. Dropping the result
// deletes the whole subtree. scene_ and live_ keep their old values, which AttachTo needs to tell
// whether liveness changes.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    std::unique_ptr<GameObject> self;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
        if (it != list->end()) {
            self = std::move(*it);
            list->erase(it);
        }
    }
    parent_ = nullptr;
    return self;
}

void GameObject::SetSceneRecursive(Scene* s, bool live) {
    scene_ = s;
    live_ = live;
    for (auto& c : children_) c->SetSceneRecursive(s, live);
}

void GameObject::AttachTo(GameObject* parent, Scene* scene, std::unique_ptr<GameObject> self, int index) {
    // Must be read before SetSceneRecursive overwrites scene_ and live_.
    bool wasLive = isLive();
    parent_ = parent;
    auto& list = parent ? parent->children_ : scene->roots_;
    // The default -1, or an index past the end, appends.
    if (index < 0 || index > static_cast<int>(list.size()))
        list.push_back(std::move(self));
    else
        list.insert(list.begin() + index, std::move(self));
    bool live = scene && scene->live_;
    SetSceneRecursive(scene, live);
    transform_.MarkDirty();
    Runtime::RefreshTree(this, live != wasLive);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    // A null parent equal to parent_ means a root already, but an object without a scene must
    // still go on to be given one.
    if (parent == parent_ && (parent || scene_)) return;
    // A parent inside this subtree would make the objects own each other in a ring, cut off from
    // the scene.
    for (GameObject* g = parent; g; g = g->parent_)
        if (g == this) {
            Log::Error("SetParent: \"", Path(), "\" cannot become a child of its own descendant");
            return;
        }
    // The world pose is read while the old parent still applies; after the move the same local
    // values would mean another place.
    Vector3 pos = transform_.position();
    Quaternion rot = transform_.rotation();
    Vector3 scale = transform_.lossyScale();
    Scene* target = parent ? parent->scene_ : scene_;
    if (!target) target = SceneManager::GetActiveScene();
    std::unique_ptr<GameObject> self = DetachFromOwner();
    if (!self) {
        Log::Error("SetParent: \"", name, "\" is not owned by a scene or parent");
        return;
    }
    AttachTo(parent, target, std::move(self));
    if (worldPositionStays) {
        transform_.SetPositionAndRotation(pos, rot);
        // Local scale is world scale divided by the parent's, per axis: 6 under a parent of 2
        // becomes 3. An axis where the parent is almost zero keeps the undivided value.
        Vector3 ps = parent ? parent->transform_.lossyScale() : Vector3::one();
        auto safe = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        transform_.SetLocalScale({safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)});
    }
}

GameObject* GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
    GameObject* raw = child.get();
    raw->AttachTo(this, scene_, std::move(child), index);
    return raw;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The back pointers are set before Runtime hears of the component, since its callbacks may ask
    // for them. On an object that is not live, the component is only stored.
    raw->gameObject_ = this;
    raw->transform_ = transform();
    components_.push_back(std::move(c));
    if (isLive()) Runtime::RefreshComponent(raw);
    return raw;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (typeName == c->TypeName()) return c.get();
    return nullptr;
}

// Gives a path for objects and transforms, and path:type for components, with "?" standing in for
// a missing owner.
std::string DescribeObject(const Object* o) {
    if (!o) return "null";
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->Path();
    if (auto* t = dynamic_cast<const Transform*>(o)) return t->gameObject()->Path();
    if (auto* c = dynamic_cast<const Component*>(o))
        return (c->gameObject() ? c->gameObject()->Path() : std::string("?")) + ":" + c->TypeName();
    return "object";
}

}  // namespace apex
