#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace apex {

class Scene;

// Layer indices by name. The engine knows only the built-in layers (Default, TransparentFX,
// Ignore Raycast, Water, UI); a game defines its own before its scenes load.
class Layers {
public:
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int layer);
    static int Mask(std::initializer_list<const char*> names);
    // Names layer 0..31; defining the same pair again is harmless, a clash throws.
    static void Define(int layer, std::string name);
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kUI = 5;
};
// Tags by name: the built-in ones (Untagged, MainCamera, ...) and those a game defines.
class Tags {
public:
    static bool IsDefined(std::string_view tag);
    static void Define(std::string tag);
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // Creates an object under `parent`, or as a root of the active scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* GetChild(int i) const;
    // Descendant by path ("START/Font_GO"); null when any step is missing.
    GameObject* Find(std::string_view path) const;
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    // Takes ownership of a detached object (loaders, Instantiate); returns it.
    GameObject* AdoptChild(std::unique_ptr<GameObject> child, int index = -1);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    std::string Path() const;  // from the scene root, e.g. "Canvas/MenuView/Root"
    Scene* scene() const { return scene_; }
    bool isLive() const { return scene_ != nullptr && live_; }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* GetComponentByTypeName(std::string_view typeName) const;

    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) return const_cast<Transform*>(&transform_);
        else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && isLive()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && isLive()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    // Calls `fn` on this object and every descendant, parents first.
    template <class F>
    void ForEachInTree(F&& fn) {
        fn(this);
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(fn);
    }

private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;
    friend class SceneManager;

    std::unique_ptr<GameObject> DetachFromOwner();
    void AttachTo(GameObject* parent, Scene* scene, std::unique_ptr<GameObject> self, int index = -1);
    void SetSceneRecursive(Scene* s, bool live);

    Transform transform_{this};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false;
    bool destroyQueued_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T>
T* ResolveRefTarget(GameObject* go) {
    if (!go) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return go;
    else if constexpr (std::is_same_v<T, Transform>) return go->transform();
    else {
        T* t = go->GetComponent<T>();
        if (!t) throw FieldError("object \"" + go->Path() + "\" has no " + std::string(T::kTypeName));
        return t;
    }
}

// Removes the object (with its children) or the component at the end of the frame, or after
// `delay` seconds of scaled time.
void Destroy(GameObject* obj, float delay = 0.f);
void Destroy(Component* c, float delay = 0.f);
// Removes at once; for loaders and teardown, never from game callbacks.
void DestroyImmediate(GameObject* obj);

}  // namespace apex
