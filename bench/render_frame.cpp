// Frame time of the real race scenes: scene N loaded from assets/, eight car prefabs on the
// first layout's grid lapping the racing line nose to tail, the main camera chasing the
// player's car, 1280x720 under a real window (run under xvfb-run; pin it with
// `taskset -c 0,1` for the two-core figure). Counters: fps (1000 / median frame), median_ms,
// p99_ms, p99_ratio (p99 / median), cpu_ms (CPU time of all threads per frame, the figure that
// least depends on what else the machine runs), draws, tris, casters and caster_tris (what the
// cameras drew in view, and the casters in the sun's box, in the last frame), shadow_draws (caster
// draws into the sun's map per frame: the device keeps the map and draws again only what changed),
// view_flushes (times per frame a view went to the rasteriser before its end, in pieces),
// unshadowed_draws (lit draws per frame wholly outside the sun's box, so without shadow lookups),
// ui_draws (the 2D list's draws), cores (CPUs this process may run on), quality (0 low, 1 medium,
// 2 high: what the automatic choice starts at for these cores; APEX_BENCH_QUALITY=low|medium|high
// overrides it, APEX_BENCH_NOSHADOW=1 turns the sun's shadow off to see its share). BM_RaceWithHud is the
// whole game instead: booted, an 8-car race on scene N with the HUD, the drivers and the physics
// running, measured over 900 frames from the green light.
// Comparing two builds: pinned to two cores, a run settles into one of two speeds (about 45 or
// 58 fps on scene 1 here, cpu_ms 40 or 30) whatever the build, so a handful of alternating runs can
// mislead. Mesa's rasteriser on the game's own thread (LP_NUM_THREADS=0, `taskset -c 2`) repeats
// its cpu_ms within about 2 %: the figure for the driver's work per frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/game_loop.h"
#include "platform/app/options.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/draw2d.h"
#include "platform/render/gl_device.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"
#include "race/track_builder.h"
#include "race_bench_boot.h"

namespace apex {
namespace {

constexpr float kDt = 1.f / 60;
constexpr float kLapSpeed = 40.f;  // m/s, about 145 km/h

struct Race {
    const TrackBuilder* track = nullptr;
    std::vector<GameObject*> cars;  // [0] is the player's
    float distance = 0;
};

// The quality "auto" starts at for this many cores, unless APEX_BENCH_QUALITY=low|medium|high.
RenderQuality BenchQuality() {
    RenderQuality q = Renderer::QualityForCores(Renderer::UsableCores());
    if (const char* e = std::getenv("APEX_BENCH_QUALITY"))
        for (RenderQuality k : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
            if (std::string(e) == Renderer::QualityName(k)) q = k;
    return q;
}

// Scene N with eight cars on its first layout's grid, the player's car at the back.
Race LoadRace(int scene) {
    GameLoop::Reset();
    SceneManager::UnloadAll();
    Assets::SetRoot(APEX_SOURCE_DIR "/assets");
    SceneLoader::Install();
    SceneManager::LoadSceneNow(std::to_string(scene));
    Race r;
    r.track = SceneManager::FindPath("Track")->GetComponent<TrackBuilder>();
    const char* cars[] = {"Car_Apex",  "AI_Cobra",  "AI_Comet", "AI_Cyclone",
                          "AI_Hornet", "AI_Jackal", "AI_Lynx",  "AI_Mamba"};
    for (int i = 0; i < 8; ++i) {
        Transform* slot = SceneManager::FindPath("Track/Level0/StartPoint/" + std::to_string(7 - i))->transform();
        r.cars.push_back(Instantiate(Prefabs::Get(cars[i]), slot->position(), slot->rotation()));
    }
    r.distance = r.track->layoutStarts.front();
    if (std::getenv("APEX_BENCH_NOSHADOW")) Light::sun()->shadows = false;
    Renderer::SetQuality(BenchQuality());
    return r;
}

// Cars follow the centre line in two columns; the camera rides behind the player's car.
void Advance(Race& r, float dt) {
    r.distance += kLapSpeed * dt;
    const TrackSpline& s = *r.track->spline();
    for (size_t i = 0; i < r.cars.size(); ++i) {
        TrackFrame f = s.At(r.distance + 10.f * static_cast<float>(i));
        float side = (i % 2 ? 2.5f : -2.5f);
        r.cars[i]->transform()->SetPositionAndRotation(f.position + f.right * side + f.up * 0.4f,
                                                       Quaternion::LookRotation(f.forward, f.up));
        if (auto* body = r.cars[i]->GetComponent<Rigidbody>()) {
            body->SetVelocity(f.forward * kLapSpeed);
            body->SetAngularVelocity(Vector3::zero());
        }
    }
    Transform* player = r.cars[0]->transform();
    if (Camera* cam = Camera::main()) {
        Vector3 back = Vector3::ProjectOnPlane(player->forward(), Vector3::up()).normalized();
        cam->transform()->SetPosition(player->position() - back * 6.5f + Vector3::up() * 2.4f);
        cam->transform()->LookAt(player->position() + Vector3::up() * 0.8f);
    }
}

// CPU time of every thread of the process (the rasteriser's too), in ms.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Frame-time figures of the sorted frame times `ms` and the CPU spent over them.
void Report(benchmark::State& state, std::vector<double>& ms, double cpuMs) {
    const double cpuPerFrame = ms.empty() ? 0 : cpuMs / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty() ? 0 : ms[ms.size() / 2];
    const double p99 = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["p99_ratio"] = median > 0 ? p99 / median : 0;
    state.counters["fps"] = median > 0 ? 1000.0 / median : 0;
    state.counters["cores"] = Renderer::UsableCores();
    state.counters["cpu_ms"] = cpuPerFrame;
    state.counters["quality"] = static_cast<int>(Renderer::quality());
}

// What the cameras drew in the last frame: draws and triangles, in view and into the shadow map.
void CountDraws(benchmark::State& state) {
    RenderFrame f = Renderer::CollectFrame();
    double draws = 0, tris = 0, casters = 0, casterTris = 0;
    for (const CameraView& c : f.cameras) {
        draws += static_cast<double>(c.items.size());
        for (const DrawItem& d : c.items) tris += static_cast<double>(d.mesh->triangleCount());
        casters += static_cast<double>(c.shadow.casters.size());
        for (const DrawItem& d : c.shadow.casters) casterTris += static_cast<double>(d.mesh->triangleCount());
    }
    state.counters["draws"] = draws;
    state.counters["tris"] = tris;
    state.counters["casters"] = casters;
    state.counters["caster_tris"] = casterTris;
    state.counters["cameras"] = static_cast<double>(f.cameras.size());
    state.counters["ui_draws"] = static_cast<double>(Draw2D::commands().size());
}

// A 1280x720 window, or the benchmark skipped with the reason.
bool OpenWindow(SdlWindow& window, benchmark::State& state) {
    WindowSettings o;
    o.width = 1280;
    o.height = 720;
    std::string error;
    if (window.Open(o, error)) return true;
    state.SkipWithError(("no window (run under xvfb-run): " + error).c_str());
    return false;
}

// Times each iteration's frame (`before` runs first in it), the GPU's work included, and reports.
template <class Before>
void TimeFrames(benchmark::State& state, SdlWindow& window, Before&& before) {
    std::vector<double> ms;
    const double cpu0 = ProcessCpuMs();
    auto* gl = dynamic_cast<GLRenderDevice*>(Renderer::device());
    double shadowDraws = 0, viewFlushes = 0, unshadowed = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        window.PumpEvents();
        before();
        GameLoop::Step(kDt);
        // Count the GPU's work, not just the submission. A presenting thread already holds the loop
        // to one frame ahead of the screen, and a finish here would stop the overlap it is for.
        if (!window.presenting()) glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (gl) shadowDraws += gl->shadowDraws(), viewFlushes += gl->viewFlushes(), unshadowed += gl->unshadowedDraws();
    }
    state.counters["shadow_draws"] = ms.empty() ? 0 : shadowDraws / static_cast<double>(ms.size());
    state.counters["view_flushes"] = ms.empty() ? 0 : viewFlushes / static_cast<double>(ms.size());
    state.counters["unshadowed_draws"] = ms.empty() ? 0 : unshadowed / static_cast<double>(ms.size());
    Report(state, ms, ProcessCpuMs() - cpu0);
    CountDraws(state);
}

// APEX_BENCH_SCREENSHOT=PREFIX saves PREFIX<name>.png of the current frame, to eyeball it.
void Screenshot(benchmark::State& state, const std::string& name) {
    const char* prefix = std::getenv("APEX_BENCH_SCREENSHOT");
    if (!prefix) return;
    std::string err;
    if (!Renderer::SaveScreenshot(prefix + name + ".png", err)) state.SkipWithError(err.c_str());
}

void BM_RaceSceneFrame(benchmark::State& state) {
    SdlWindow window;
    if (!OpenWindow(window, state)) return;
    Race race = LoadRace(static_cast<int>(state.range(0)));
    for (int i = 0; i < 5; ++i) {  // uploads
        Advance(race, kDt);
        GameLoop::Step(kDt);
    }
    Screenshot(state, std::string("_").append(std::to_string(state.range(0))));
    TimeFrames(state, window, [&] { Advance(race, kDt); });
    GameLoop::Reset();
    SceneManager::UnloadAll();
    window.Close();
}
// Argument: the race scene.
BENCHMARK(BM_RaceSceneFrame)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

// The scene walk alone, as a headless run does it every frame.
void BM_CollectFrameHeadless(benchmark::State& state) {
    Screen::SetSize(1280, 720);
    Race race = LoadRace(static_cast<int>(state.range(0)));
    Advance(race, kDt);
    GameLoop::Step(kDt);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::CollectFrame());
    GameLoop::Reset();
    SceneManager::UnloadAll();
}
BENCHMARK(BM_CollectFrameHeadless)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

// The real game in one window for the whole process: booted as the garage boots it, raced with
// the autopilot, the HUD and every system running.
SdlWindow* GameWindow(benchmark::State& state) {
    static std::unique_ptr<SdlWindow> window;
    if (window) return window.get();
    window = std::make_unique<SdlWindow>();
    if (!OpenWindow(*window, state)) {
        window.reset();
        return nullptr;
    }
    bench::BootRaceGame("apex-render-bench");
    std::atexit([] { window->Close(); });  // before the game's own teardown
    return window.get();
}

// An 8-car race on scene N with the HUD, measured from the green light on.
void BM_RaceWithHud(benchmark::State& state) {
    SdlWindow* window = GameWindow(state);
    if (!window) return;
    Map* level = nullptr;
    for (Map* m : bench::FirstLevelPerScene())
        if (m->sceneId == state.range(0)) level = m;
    if (!level) {
        state.SkipWithError("no level on this scene");
        return;
    }
    MapManager::Instance->currentMap = bench::EightCarRace(level);
    SceneManager::LoadSceneNow(std::to_string(level->sceneId));
    Renderer::SetQuality(BenchQuality());
    if (std::getenv("APEX_BENCH_NOSHADOW")) Light::sun()->shadows = false;
    GameControll* gc = nullptr;
    for (int i = 0; i < 60 * 30 && !(gc && gc->start); ++i) {  // the fly-over and the count-down
        window->PumpEvents();
        GameLoop::Step(kDt);
        if (GameMgr::Instance) gc = GameMgr::Instance->gameControll.get();
    }
    if (!gc || !gc->start) {
        state.SkipWithError("the race did not start");
        return;
    }
    TimeFrames(state, *window, [] {});
    Screenshot(state, std::string("_hud_").append(std::to_string(state.range(0))));
}
// Argument: the race scene. Last: it boots the game, which the scene-only runs above never do.
BENCHMARK(BM_RaceWithHud)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(900)->UseRealTime();

}  // namespace
}  // namespace apex
