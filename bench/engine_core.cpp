// Cost of the object model: a frame over many live components, loading a scene, copying a car.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/app/game_loop.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"

namespace apex {
namespace {

// The load carried by the generated scene. Update turns the object by speed times the frame time,
// so 90 at a step of 1/45 s is 2 degrees. It never reads target, which is there to give loading
// and copying a reference to deal with.
class Spinner : public Component {
    APEX_COMPONENT(Spinner)
public:
    float speed = 90;
    Ref<GameObject> target;
    // These names are the keys of the scene JSON; SceneText writes "target", so renaming one means
    // changing both.
    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("target", target);
    }
    void Update() override { transform()->Rotate({0, speed * Time::deltaTime(), 0}); }
};

// Each entry makes three objects (CarN, Body, Wheel) and two Spinners, so 1000 entries give the
// 3000 objects and 2000 components in the benchmark names. The car's target names its own Body,
// which comes later in the text than the reference to it.
std::string SceneText(int objects) {
    std::string s = R"({"objects":[)";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        s += R"({"name":"Car)" + std::to_string(i) +
             R"(","position":[1,0,2],"components":[{"type":"Spinner","target":"@Car)" + std::to_string(i) +
             R"(/Body"}],"children":[{"name":"Body","components":[{"type":"Spinner"}]},{"name":"Wheel"}]})";
    }
    return s + "]}";
}

struct Assets_ {
    Assets_() {
        Log::SetStderr(false);
        root = std::filesystem::temp_directory_path() / "apex-bench-core";
        std::filesystem::create_directories(root / "scenes");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a load can read it.
        std::ofstream(root / "scenes/Big.json") << SceneText(1000);
        Assets::SetRoot(root.string());
        SceneLoader::Install();
    }
    std::filesystem::path root;
};
Assets_& Setup() {
    // Built on the first call only, so the benchmarks share one scene file and one asset root,
    // whichever of them runs first.
    static Assets_ a;
    return a;
}

void BM_FrameWith2000Components(benchmark::State& state) {
    Setup();
    SceneManager::LoadSceneNow("Big");
    for (auto _ : state) GameLoop::Step(1.f / 45.f);
    GameLoop::Reset();
}
BENCHMARK(BM_FrameWith2000Components)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf3000Objects(benchmark::State& state) {
    Setup();
    for (auto _ : state) SceneManager::LoadSceneNow("Big");
    GameLoop::Reset();
}
BENCHMARK(BM_LoadSceneOf3000Objects)->Unit(benchmark::kMillisecond);

void BM_InstantiateCarTree(benchmark::State& state) {
    Setup();
    SceneManager::LoadSceneNow("Big");
    GameObject* car = SceneManager::FindPath("Car0");
    for (auto _ : state) {
        GameObject* copy = Instantiate(car);
        // Destroying the copy in the same pass keeps the scene at its loaded size; the reported
        // time is therefore a copy plus its destruction.
        DestroyImmediate(copy);
    }
    GameLoop::Reset();
}
BENCHMARK(BM_InstantiateCarTree)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace apex
