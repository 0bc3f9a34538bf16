#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace apex {

class GameObject;

// Path whose first step is the name of one of `roots`.
GameObject* FindByPath(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path);

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Path whose first step is a root object's name.
    GameObject* Find(std::string_view path) const;
    void AddRoot(std::unique_ptr<GameObject> obj);
    bool isLive() const { return live_; }

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneManager;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool live_ = false;
};

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string sceneName_;
    std::unique_ptr<Scene> loaded_;
    float progress_ = 0;
    bool done_ = false;
    int framesWaited_ = 0;
};

// Builds a scene's objects (not yet live) from its file; throws DataError when the file is wrong.
using SceneBuilder = std::function<std::unique_ptr<Scene>(const std::string& name)>;

class SceneManager {
public:
    static Scene* GetActiveScene();
    static Scene* persistentScene();  // holds DontDestroyOnLoad objects
    // Switches at the end of the frame.
    static void LoadScene(const std::string& name);
    // The load runs over the next frames; progress stops at 0.9 until allowSceneActivation.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static void DontDestroyOnLoad(GameObject* obj);
    static void SetSceneBuilder(SceneBuilder b);
    static bool SceneExists(const std::string& name);
    static void SetSceneExistsCheck(std::function<bool(const std::string&)> f);

    // Object by path in the active scene, then in the persistent one.
    static GameObject* FindPath(std::string_view path);

    // Called by the main loop at the end of a frame.
    static void ProcessPending();
    // Replaces the active scene now (first scene at start-up, tests).
    static void LoadSceneNow(const std::string& name);
    static void Activate(std::unique_ptr<Scene> scene);
    static void UnloadAll();
};

}  // namespace apex
