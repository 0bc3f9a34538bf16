/*
 * Keeps one active scene and one persistent scene, and swaps the active one on request. LoadScene
 * and LoadSceneAsync only record what is wanted. ProcessPending later has the installed builder
 * make the scene and passes it to Activate, which tears down the old scene before the new one goes
 * live. All of this state sits in one static reached through S().
 */
#include "platform/core/scene.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"

namespace apex {
namespace {
struct SceneState {
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    SceneBuilder builder;
    std::function<bool(const std::string&)> exists;
    std::string pendingLoad;
    std::vector<std::shared_ptr<AsyncOperation>> async;
};
SceneState& S() {
    static SceneState s;
    return s;
}
// The loop ends only because DestroyNow takes the root out of the list. Reading back() afresh on
// each pass copes with teardown code that changes the list meanwhile.
void Unload(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    // Every root goes through the full OnDisable / OnDestroy path.
    while (!scene->roots().empty()) Runtime::DestroyNow(scene->roots().back().get());
    scene.reset();
}
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Roots left here were never live (a scene built but not activated).
    roots_.clear();
}

// Root names may repeat. With two roots named A and the path "A/B", the second A is searched when
// the first has no B. A path without a slash returns the first root of that name.
GameObject* FindByPath(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const { return FindByPath(roots_, path); }

void Scene::AddRoot(std::unique_ptr<GameObject> obj) {
    // The raw pointer is taken first because the call below needs the object while giving its
    // ownership away.
    GameObject* raw = obj.get();
    raw->AttachTo(nullptr, this, std::move(obj));
}

Scene* SceneManager::GetActiveScene() { return S().active.get(); }

Scene* SceneManager::persistentScene() {
    // Created on first use and live from the start, so objects moved in from a live scene keep
    // their state.
    if (!S().persistent) {
        S().persistent = std::make_unique<Scene>("DontDestroyOnLoad");
        S().persistent->live_ = true;
    }
    return S().persistent.get();
}

void SceneManager::SetSceneBuilder(SceneBuilder b) { S().builder = std::move(b); }
void SceneManager::SetSceneExistsCheck(std::function<bool(const std::string&)> f) { S().exists = std::move(f); }
// With no check installed every name counts as unknown, so both load calls refuse it.
bool SceneManager::SceneExists(const std::string& name) { return S().exists ? S().exists(name) : false; }

void SceneManager::LoadScene(const std::string& name) {
    if (!SceneExists(name)) {
        Log::Error("LoadScene: no scene named \"", name, "\"");
        return;
    }
    // Only the last name is kept: asking for A and then B before ProcessPending runs loads just B.
    S().pendingLoad = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    if (!SceneExists(name)) {
        Log::Error("LoadSceneAsync: no scene named \"", name, "\"");
        // An unknown name gives an operation that is already finished and never queued, so a
        // caller polling isDone() does not wait forever.
        op->done_ = true;
        op->progress_ = 1;
        return op;
    }
    S().async.push_back(op);
    return op;
}

void SceneManager::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Scenes own roots only, so passing a child moves its whole tree.
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    Scene* p = persistentScene();
    if (root->scene() == p) return;
    std::unique_ptr<GameObject> self = root->DetachFromOwner();
    if (!self) return;
    // Same liveness on both sides, so no lifecycle callbacks fire for the move.
    root->parent_ = nullptr;
    p->roots_.push_back(std::move(self));
    root->SetSceneRecursive(p, true);
}

GameObject* SceneManager::FindPath(std::string_view path) {
    if (Scene* a = GetActiveScene())
        if (GameObject* g = a->Find(path)) return g;
    // Reads the field rather than persistentScene(), so a lookup does not create the scene.
    if (S().persistent) return S().persistent->Find(path);
    return nullptr;
}

void SceneManager::Activate(std::unique_ptr<Scene> scene) {
    Unload(S().active);
    S().active = std::move(scene);
    Scene* s = S().active.get();
    s->live_ = true;
    // Refreshing one root can run code that destroys another. The loop therefore walks its own
    // list of references and checks each one again, instead of iterating roots_ while it may
    // change. Every root is marked live before the first refresh.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : s->roots_) roots.emplace_back(r.get());
    for (auto& r : s->roots_) r->SetSceneRecursive(s, true);
    for (auto& r : roots)
        if (GameObject* g = r.get()) Runtime::RefreshTree(g, true);
    Log::Info("scene \"", s->name(), "\" active");
}

void SceneManager::LoadSceneNow(const std::string& name) {
    if (!S().builder) throw DataError("no scene builder is installed");
    Activate(S().builder(name));
}

void SceneManager::ProcessPending() {
    // Background loads build their scene on the first frame after the request.
    for (size_t i = 0; i < S().async.size();) {
        // This copy keeps the operation alive after it is erased from the queue. One that may not
        // activate yet stays queued with its scene built, and does not hold up those behind it.
        auto op = S().async[i];
        if (!op->loaded_) {
            op->loaded_ = S().builder(op->sceneName_);
            op->progress_ = 0.9f;
        }
        if (op->allowSceneActivation) {
            S().async.erase(S().async.begin() + i);
            // A finished background load overrides a waiting LoadScene. Clearing before Activate
            // lets a request made during activation survive to the next call.
            S().pendingLoad.clear();
            Activate(std::move(op->loaded_));
            op->progress_ = 1.f;
            op->done_ = true;
            return;  // one switch per frame
        }
        ++i;
    }
    if (!S().pendingLoad.empty()) {
        std::string name;
        // The name is taken out before loading, so a LoadScene made while the new scene starts is
        // kept for the next frame.
        name.swap(S().pendingLoad);
        LoadSceneNow(name);
    }
}

void SceneManager::UnloadAll() {
    S().async.clear();
    S().pendingLoad.clear();
    Unload(S().active);
    Unload(S().persistent);
}

}  // namespace apex
