// Frame time of a race-sized scene: 8 car-sized meshes (body, cabin, 4 wheels each) on a 3 km
// closed road with walls and grass, 1280x720, under a real window (run under xvfb-run).
// Counters: median_ms (median frame), fps (1000 / median_ms), draws (renderers drawn).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/app/game_loop.h"
#include "platform/app/options.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_window.h"

namespace apex {
namespace {

std::vector<Vector3> TrackPoints() {
    // A wobbly loop of about 3 km.
    std::vector<Vector3> pts;
    const int n = 24;
    for (int i = 0; i < n; ++i) {
        float a = 2 * Mathf::PI * i / n;
        float r = 470 + 40 * std::sin(3 * a);
        pts.push_back({r * std::cos(a), 2 * std::sin(5 * a), r * std::sin(a)});
    }
    return pts;
}

void BuildScene(bool shadows = true) {
    GameLoop::Reset();
    SceneManager::UnloadAll();
    SceneManager::Activate(std::make_unique<Scene>("Bench"));
    Spline track(TrackPoints(), true);

    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>()->shadows = shadows;
    sun->transform()->SetEulerAngles({50, 30, 0});

    auto add = [](const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, GameObject* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->sharedMaterial = std::move(mat);
        return g;
    };
    auto asphalt = std::make_shared<Material>();
    asphalt->SetTexture("_MainTex", Textures::Get("asphalt"), "asphalt");
    asphalt->SetTextureScale("_MainTex", {1, 1});
    // Flat ground casts nothing worth a shadow-map pass.
    add("Road", MeshBuilder::RoadRibbon(track, 14, 10, 2), asphalt)->GetComponent<MeshRenderer>()->castShadows = false;
    auto wallMat = std::make_shared<Material>();
    wallMat->SetColor("_DiffuseColor", {0.8f, 0.8f, 0.8f, 1});
    add("Wall", MeshBuilder::Wall(track, 1.2f, 0.4f, 4), wallMat);
    auto grass = std::make_shared<Material>();
    grass->SetTexture("_MainTex", Textures::Get("grass"), "grass");
    grass->SetTextureScale("_MainTex", {100, 100});
    GameObject* ground = add("Ground", MeshBuilder::Plane({1400, 1400}, {1, 1}), grass);
    ground->transform()->SetPosition({0, -0.05f, 0});
    ground->GetComponent<MeshRenderer>()->castShadows = false;

    const std::vector<Vector2> profile = {{-2.2f, 0.3f}, {2.2f, 0.3f}, {2.3f, 0.7f}, {1.2f, 0.85f}, {-1.6f, 0.9f}, {-2.3f, 0.8f}};
    auto body = MeshBuilder::ExtrudeProfile(profile, 1.8f);
    auto cabin = MeshBuilder::Box({1.6f, 0.5f, 2.0f});
    auto wheel = MeshBuilder::Cylinder(0.33f, 0.25f, 20);
    auto tyre = std::make_shared<Material>();
    tyre->SetColor("_DiffuseColor", {0.08f, 0.08f, 0.08f, 1});
    for (int i = 0; i < 8; ++i) {
        float s = 20 + 9 * (i / 2);
        Vector3 p = track.PointAt(s), t = track.TangentAt(s);
        Vector3 right = Vector3::Cross(Vector3::up(), t).normalized();
        GameObject* car = GameObject::Create("Car");
        car->transform()->SetPosition(p + right * ((i % 2) ? 3.f : -3.f));
        car->transform()->SetRotation(Quaternion::LookRotation(t));
        auto paint = std::make_shared<Material>();
        paint->SetColor("_DiffuseColor", Color::Lerp(Color::red(), Color::blue(), i / 7.f));
        paint->SetCubeMap("_ReflectionMap", CubeMap::Sky());
        add("Body", body, paint, car);
        GameObject* c = add("Cabin", cabin, paint, car);
        c->transform()->SetLocalPosition({0, 1.1f, -0.3f});
        for (int w = 0; w < 4; ++w) {
            GameObject* wg = add("Wheel", wheel, tyre, car);
            wg->transform()->SetLocalPosition({(w % 2) ? 0.85f : -0.85f, 0.33f, (w / 2) ? 1.4f : -1.4f});
        }
    }
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* c = cam->AddComponent<Camera>();
    c->farClipPlane = 1500;
    Vector3 p0 = track.PointAt(0), t0 = track.TangentAt(0);
    cam->transform()->SetPosition(p0 + Vector3{0, 4, 0} - t0 * 8);
    cam->transform()->SetRotation(Quaternion::LookRotation(track.PointAt(60) - cam->transform()->position()));
}

void BM_RaceSceneFrame(benchmark::State& state) {
    SdlWindow window;
    WindowSettings o;
    o.width = 1280;
    o.height = 720;
    std::string error;
    if (!window.Open(o, error)) {
        state.SkipWithError(("no window (run under xvfb-run): " + error).c_str());
        return;
    }
    BuildScene(state.range(0) != 0);
    for (int i = 0; i < 5; ++i) GameLoop::Step(1.f / 45);  // uploads
    if (const char* shot = std::getenv("APEX_BENCH_SCREENSHOT")) {  // to eyeball the scene
        std::string err;
        if (!Renderer::SaveScreenshot(shot, err)) state.SkipWithError(err.c_str());
    }
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        window.PumpEvents();
        GameLoop::Step(1.f / 45);
        glFinish();  // count the GPU's work, not just the submission
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    double median = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["fps"] = median > 0 ? 1000.0 / median : 0;
    RenderFrame f = Renderer::CollectFrame();
    state.counters["draws"] = f.cameras.empty() ? 0 : static_cast<double>(f.cameras[0].items.size());
    GameLoop::Reset();
    SceneManager::UnloadAll();
    window.Close();
}
// Argument: 1 with the sun's shadow map, 0 without.
BENCHMARK(BM_RaceSceneFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The scene walk alone, as a headless run does it every frame.
void BM_CollectFrameHeadless(benchmark::State& state) {
    Screen::SetSize(1280, 720);
    BuildScene();
    GameLoop::Step(1.f / 45);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::CollectFrame());
    GameLoop::Reset();
    SceneManager::UnloadAll();
}
BENCHMARK(BM_CollectFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace apex
