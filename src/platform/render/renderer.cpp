#include "platform/render/renderer.h"

#include <sched.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/draw2d.h"
#include "platform/render/mesh_batch.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace apex {
namespace {
constexpr int kShadowSnaps = 16;            // grid steps across the sun's box; divides every map size
constexpr float kShadowBiasMetres = 0.05f;  // the lookup's constant depth bias

struct State {
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Renderer> system;
    RenderQuality quality = RenderQuality::High;
    bool autoQuality = false;
    bool measuring = false;    // auto: still timing the first seconds
    std::vector<float> timed;  // drawn frames' intervals while the automatic choice measures
    float timedTotal = 0;
    bool rendered = false;                                      // a frame has gone to the device
    std::vector<std::pair<const Camera*, float>> shadowDepths;  // where each camera's sun box is along the sun
};
State& S() {
    static State s;
    return s;
}

// Along the sun a camera's box stays where it is while the point ahead `z` is within a quarter
// of its depth of the middle; past that it moves to the nearest eighth. The receivers near the
// point stay inside either way, and it cannot flicker between two places.
float ShadowDepthCentre(const Camera* cam, float z, float depth) {
    auto& kept = S().shadowDepths;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == cam; });
    if (it == kept.end()) it = kept.insert(kept.end(), {cam, INFINITY});
    if (!(std::fabs(z - it->second) <= depth * 0.25f)) it->second = std::round(z / (depth / 8)) * (depth / 8);
    return it->second;
}

// Sphere against a camera's view frustum, in view space (left-handed, looking down +Z); the
// camera's constants are worked out once per frame.
struct Frustum {
    float nearZ, farZ, tx, ty, nx, ny;  // side slopes and their plane normals' lengths
    explicit Frustum(const Camera& cam) : nearZ(cam.nearClipPlane), farZ(cam.farClipPlane) {
        ty = std::tan(std::clamp(cam.fieldOfView, 1e-3f, 179.f) * Mathf::Deg2Rad * 0.5f), tx = ty * cam.aspect();
        nx = std::sqrt(1 + tx * tx), ny = std::sqrt(1 + ty * ty);
    }
    bool Visible(const Matrix4x4& view, const Bounds& b) const {
        return Visible(view, b.center(), b.size().magnitude() * 0.5f);
    }
    bool Visible(const Matrix4x4& view, Vector3 centre, float r) const {
        const Vector3 c = view.MultiplyPoint3x4(centre);
        if (c.z + r < nearZ || c.z - r > farZ) return false;
        // Distance from the side planes through the eye: |x| - z * t, scaled by the plane normal length.
        return (std::fabs(c.x) - c.z * tx) / nx <= r && (std::fabs(c.y) - c.z * ty) / ny <= r;
    }
};
// A box's extent in the light's view: its centre moved, its half size through |rotation|.
bool InLightBox(const Matrix4x4& lightView, const Bounds& b, float half, float depth) {
    const Vector3 c = lightView.MultiplyPoint3x4(b.center()), h = b.size() * 0.5f;
    Vector3 e;
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(lightView(row, 0)) * h.x + std::fabs(lightView(row, 1)) * h.y +
                 std::fabs(lightView(row, 2)) * h.z;
    return c.x + e.x >= -half && c.x - e.x <= half && c.y + e.y >= -half && c.y - e.y <= half && c.z + e.z >= 0 &&
           c.z - e.z <= depth;
}
// Whether a caster's shadow can fall in view: its bounds swept along the sun to well below its
// foot (a road under a bridge, a slope below a rock), no further than the light's box is deep,
// tested as a row of spheres that covers the sweep.
bool ShadowMayShow(const Frustum& f, const Matrix4x4& view, const Bounds& b, Vector3 sunDir, float depth) {
    constexpr float kBelowFoot = 30.f;
    const float len = std::min((b.size().y + kBelowFoot) / std::max(-sunDir.y, 0.05f), depth);
    const float r = std::max(b.size().magnitude() * 0.5f, 0.1f);
    const int steps = std::clamp(static_cast<int>(std::ceil(len / r)), 1, 16);
    const float gap = len / steps;
    const float reach = std::sqrt(r * r + gap * gap * 0.25f);  // covers the sweep between centres
    for (int i = 0; i <= steps; ++i)
        if (f.Visible(view, b.center() + sunDir * (gap * i), reach)) return true;
    return false;
}
}  // namespace

// Draws nothing and only keeps counts: framesDrawn adds up, the others describe the latest frame.
void NullRenderDevice::DrawFrame(const RenderFrame& f) {
    ++framesDrawn;
    lastCameras = f.cameras.size();
    lastItems = lastPostPasses = 0;
    for (auto& c : f.cameras) {
        lastItems += c.items.size();
        lastPostPasses += c.post.size();
    }
    last2DCommands = Draw2D::commands().size();
}

void Renderer::Install(std::unique_ptr<RenderDevice> device) {
    S().device = std::move(device);
    S().rendered = false;
    if (!S().system) {
        S().system = std::make_unique<Renderer>();
        Systems::Add(S().system.get());
    }
}
void Renderer::Uninstall() {
    if (S().system) Systems::Remove(S().system.get());
    S().system.reset();
    S().device.reset();
}
RenderDevice* Renderer::device() { return S().device.get(); }
bool Renderer::installed() { return S().system != nullptr; }
bool Renderer::drawsPixels() { return S().device && !S().device->headless(); }

RenderFrame Renderer::CollectFrame() {
    MeshBatch::RefreshAll();  // first: a rebuild adds and hides renderers
    RenderFrame f;
    f.width = Screen::width();
    f.height = Screen::height();
    f.renderScale = Params(S().quality).renderScale;
    if (Light* sun = Light::sun()) {
        f.sun.direction = sun->transform()->forward();
        f.sun.color = sun->color;
        f.sun.intensity = sun->intensity;
        f.sun.ambient = sun->ambientColor;
        f.sun.shadows = sun->shadows;
    }
    std::vector<bool> seen(MeshRenderer::enabledRenderers().size(), false);
    // Off-screen cameras first, so what they draw can be shown on screen in the same frame.
    std::vector<Camera*> cams = Camera::allCameras();
    std::stable_partition(cams.begin(), cams.end(), [](Camera* c) { return !c->renderToScreen; });
    // Screen cameras cover the whole screen, so the last one that clears it to its colour hides
    // every one before it: those are not drawn (two overlap for a few frames when one hands over
    // to another, and each would redraw the kept shadow map for its own view).
    const auto opaque = std::find_if(cams.rbegin(), cams.rend(), [](Camera* c) {
        return c->renderToScreen && c->clearFlags == CameraClearFlags::SolidColor;
    });
    if (opaque != cams.rend()) {
        const auto last = std::prev(opaque.base());
        cams.erase(std::remove_if(cams.begin(), last, [](Camera* c) { return c->renderToScreen; }), last);
    }
    for (Camera* cam : cams) {
        CameraView v;
        if (!cam->renderToScreen) v.target = cam->targetTexture().get();
        v.view = cam->worldToCameraMatrix();
        v.projection = cam->projectionMatrix();
        v.position = cam->transform()->position();
        v.clearColor = cam->backgroundColor;
        v.clearFlags = static_cast<int>(cam->clearFlags);
        const auto& rs = MeshRenderer::enabledRenderers();
        const Frustum frustum(*cam);
        for (size_t i = 0; i < rs.size(); ++i) {
            MeshRenderer* r = rs[i];
            if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->indices.empty()) continue;
            const Bounds wb = r->worldBounds();
            if (!frustum.Visible(v.view, wb)) continue;
            seen[i] = true;
            v.items.push_back({r->MeshSeenFrom(v.position, wb), r->material(), r->transform()->localToWorldMatrix()});
        }
        if (f.sun.shadows) {
            // An ortho box along the sun, centred about half the shadow distance ahead of the camera.
            const QualityParams q = Params(S().quality);
            float range = std::min(q.shadowDistance, cam->farClipPlane);
            if (cam->shadowDistance > 0) range = std::min(range, cam->shadowDistance);
            const Vector3 ahead = v.position + cam->transform()->forward() * (range * 0.5f);
            const Vector3 dir = f.sun.direction.sqrMagnitude() > 0 ? f.sun.direction.normalized() : Vector3::down();
            const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
            const float half = range * 0.75f, depth = range * 4, width = 2 * half;
            const Quaternion rot = Quaternion::LookRotation(dir, up);
            const Vector3 across = rot * Vector3::right(), upward = rot * Vector3::up();
            // Across the sun the box steps on a grid of a sixteenth of its width, so it lies on
            // whole texels (edges do not crawl as the camera moves) and the device, which keeps the
            // map, only draws the strip it stepped onto. Along the sun it stays put until the point
            // ahead strays a quarter of its depth: that move redraws the whole map.
            const float step = width / kShadowSnaps;
            const long kx = std::lround(Vector3::Dot(ahead, across) / step);
            const long ky = std::lround(Vector3::Dot(ahead, upward) / step);
            const float along = ShadowDepthCentre(cam, Vector3::Dot(ahead, dir), depth);
            const Vector3 centre =
                across * (static_cast<float>(kx) * step) + upward * (static_cast<float>(ky) * step) + dir * along;
            Matrix4x4 lv = Matrix4x4::TRS(centre - dir * depth * 0.5f, rot, Vector3::one()).inverse();
            // The map repeats every box width across the sun, its first repeat from the world's origin.
            const Matrix4x4 base = Matrix4x4::TRS(dir * (along - depth * 0.5f), rot, Vector3::one()).inverse();
            v.shadow.lightViewProjection = Matrix4x4::Ortho(0, width, 0, width, 0, depth) * base;
            v.shadow.window = {static_cast<float>(kx) / kShadowSnaps - 0.5f,
                               static_cast<float>(ky) / kShadowSnaps - 0.5f};
            v.hasShadow = true;
            v.shadow.mapSize = q.shadowMapSize;
            v.shadow.taps = q.shadowTaps;
            // A few centimetres, plus two texels' depth change per unit of slope: enough that a lit
            // face does not shadow itself, little enough that a shadow meets what casts it.
            v.shadow.depthBias = {kShadowBiasMetres / depth, 2 * width / static_cast<float>(q.shadowMapSize) / depth};
            for (MeshRenderer* r : rs) {
                if (!r->isActiveAndEnabled() || !r->castShadows || !r->mesh || r->mesh->indices.empty()) continue;
                const Bounds wb = r->worldBounds();
                if (!InLightBox(lv, wb, half, depth)) continue;
                if (!ShadowMayShow(frustum, v.view, wb, dir, depth)) continue;
                v.shadow.casters.push_back(
                    {r->MeshSeenFrom(v.position, wb), r->material(), r->transform()->localToWorldMatrix()});
            }
        }
        for (auto& c : cam->gameObject()->components())
            if (auto* pe = dynamic_cast<PostEffect*>(c.get()); pe && !v.target)  // effects are for the screen
                if (auto p = pe->Pass()) v.post.push_back(*p);
        f.cameras.push_back(std::move(v));
    }
    std::erase_if(S().shadowDepths,
                  [&](const auto& k) { return std::find(cams.begin(), cams.end(), k.first) == cams.end(); });
    f.culled = static_cast<size_t>(std::count(seen.begin(), seen.end(), false));
    return f;
}

QualityParams Renderer::Params(RenderQuality q) {
    switch (q) {
        case RenderQuality::Low:
            return {1024, 1, 80.f, 0.75f};
        case RenderQuality::Medium:
            return {2048, 1, 120.f, 1.f};
        // Leaves the switch for the return below, which also serves a value outside the enum.
        case RenderQuality::High:
            break;
    }
    return {2048, 4, 120.f, 1.f};
}
const char* Renderer::QualityName(RenderQuality q) {
    return q == RenderQuality::Low ? "low" : q == RenderQuality::Medium ? "medium" : "high";
}
// An explicit choice also ends any automatic measuring, so FrameEnd will not change it later.
void Renderer::SetQuality(RenderQuality q) {
    S().quality = q;
    S().autoQuality = S().measuring = false;
}
RenderQuality Renderer::quality() { return S().quality; }
bool Renderer::autoQuality() { return S().autoQuality; }
RenderQuality Renderer::QualityForCores(int cores) {
    return cores >= 6 ? RenderQuality::High : cores >= 3 ? RenderQuality::Medium : RenderQuality::Low;
}
int Renderer::UsableCores() {
    cpu_set_t set;
    // Counts the cores this process may run on, which can be fewer than the machine has. The
    // fallback allows for hardware_concurrency returning 0.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
// The core count only gives a starting level; FrameEnd corrects it downwards from measured frames.
void Renderer::SetAutoQuality() {
    S().quality = QualityForCores(UsableCores());
    S().autoQuality = S().measuring = true;
    S().timed.clear();
    S().timedTotal = 0;
    Log::Info("graphics quality: auto, starting at ", QualityName(S().quality), " for ", UsableCores(), " cores");
}

void Renderer::FrameEnd() {
    State& s = S();
    // The null device draws nothing, so its frame times would say nothing about the quality.
    if (!s.measuring || !s.device || dynamic_cast<NullRenderDevice*>(s.device.get())) return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0 || dt > 0.25f) return;  // loads and stalls say nothing about the steady frame
    s.timed.push_back(dt);
    s.timedTotal += dt;
    if (s.timedTotal < kAutoSampleSeconds) return;
    // Puts the median in the middle without sorting the rest; with 4 samples it is the third
    // smallest. A few slow frames barely shift it, as they would an average.
    std::nth_element(s.timed.begin(), s.timed.begin() + static_cast<std::ptrdiff_t>(s.timed.size() / 2), s.timed.end());
    const float median = s.timed[s.timed.size() / 2];
    // A target of 60 frames per second gives 16.7 ms, and the 15 percent margin below accepts up
    // to about 19.2 ms. The lower limit of 1 avoids dividing by zero.
    const float target = 1.f / static_cast<float>(std::max(1, Device::targetFrameRate()));
    // Emptied so that the next level is judged by its own frames alone.
    s.timed.clear();
    s.timedTotal = 0;
    if (median <= target * 1.15f || s.quality == RenderQuality::Low) {
        s.measuring = false;  // settled: the choice holds for this run
        Log::Info("graphics quality: auto settled at ", QualityName(s.quality), " (median frame ", median * 1000.f,
                  " ms)");
        return;
    }
    // Relies on the enum rising in steps of one from Low. Low has returned above, so this cannot
    // step below it.
    s.quality = static_cast<RenderQuality>(static_cast<int>(s.quality) - 1);
    Log::Info("graphics quality: median frame ", median * 1000.f, " ms misses the target, down to ",
              QualityName(s.quality));
}

void Renderer::Render() {
    if (!S().device) return;
    RenderFrame f = CollectFrame();
    Draw2D::BuildFrame();
    S().device->DrawFrame(f);
    S().rendered = true;
}

bool Renderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    RenderDevice* d = S().device.get();
    if (!d || d->headless()) return false;
    if (d->ReadPixels(rgba, width, height)) return true;
    if (!S().rendered) return false;
    RenderFrame f = CollectFrame();
    f.keepPixels = true;
    Draw2D::BuildFrame();
    d->DrawFrame(f);
    return d->ReadPixels(rgba, width, height);
}

bool Renderer::ValidateScreenshotPath(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "usage: screenshot FILE.png";
        return false;
    }
    // Read as unsigned, so UTF-8 bytes above 0x7f do not turn negative and fail the test.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) {
            error = "the file name contains a control character";
            return false;
        }
    // The minimum of 5 characters refuses a bare ".png".
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0) {
        error = "screenshot file must end in .png, got \"" + path + "\"";
        return false;
    }
    std::error_code ec;
    fs::path p(path);
    // With ec passed, a failed lookup gives false instead of throwing.
    if (fs::is_directory(p, ec)) {
        error = "\"" + path + "\" is a folder";
        return false;
    }
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) {
        error = "no folder \"" + dir.string() + "\" for the screenshot";
        return false;
    }
    // A file that already exists must be writable itself; for a new one the folder's permission is
    // enough.
    if (::access(dir.c_str(), W_OK) != 0 || (fs::exists(p, ec) && ::access(p.c_str(), W_OK) != 0)) {
        error = "cannot write \"" + path + "\" (permission denied)";
        return false;
    }
    return true;
}

bool Renderer::SaveScreenshot(const std::string& path, std::string& error) {
    if (!ValidateScreenshotPath(path, error)) return false;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadFrame(px, w, h)) {
        error = "no frame has been drawn yet";
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    Log::Info("screenshot ", w, "x", h, " written to ", path);
    return true;
}

}  // namespace apex
