#pragma once
// Scene and prefab files: JSON object trees with "@path" references, "#prefab" templates and
// "prefab" expansion. Every error names the file, the object path and the field.
#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace apex {

// A component that expands authored parameters into objects while its file loads: after the
// whole tree is built and before "@path" references resolve, so those may name what it makes.
class ISceneGenerator {
public:
    virtual ~ISceneGenerator() = default;
    // Runs again on copies expanded from a prefab, so it replaces what it made before.
    // Throw FieldError to report bad parameters; the loader adds the file and object path.
    virtual void Generate() = 0;
};

class SceneLoader {
public:
    // Builds assets/scenes/<name>.json; its objects are not live until the scene is activated.
    static std::unique_ptr<Scene> Build(const std::string& name);
    // Builds from text; `file` labels error messages.
    static std::unique_ptr<Scene> BuildFromText(const std::string& file, const std::string& text,
                                                const std::string& sceneName);
    static bool Exists(const std::string& name);
    // Makes SceneManager load scenes through this loader.
    static void Install();
};

class Prefabs {
public:
    // The template of assets/prefabs/<name>.json; loaded once, never live. Throws DataError.
    static GameObject* Get(const std::string& name);
    static bool Exists(const std::string& name);
    static void Clear();
};

// Deep copy of an object tree; references inside the tree point at the copies.
std::unique_ptr<GameObject> CloneTree(const GameObject& original);

GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation, GameObject* parent = nullptr);
template <class T>
T* Instantiate(T* component, GameObject* parent = nullptr) {
    if (!component) return nullptr;
    GameObject* copy = Instantiate(component->gameObject(), parent);
    return copy ? copy->template GetComponent<T>() : nullptr;
}

// Field access by name through a component's Fields() list.
bool FindField(Component& c, const std::string& name, FieldRef& out);

}  // namespace apex
