#pragma once
// The frame's render pass as an engine system: each frame it collects the enabled cameras,
// renderers, the sun and post effects into a RenderFrame, fills the 2D list (Draw2D::BuildFrame)
// and hands both to the device. The GL device draws them; the null device (headless) only
// records what it was given, so a headless run goes through the same scene walk with no GL.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/math.h"
#include "platform/render/post_effects.h"

namespace apex {

class Mesh;
class Material;
class Texture;

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Matrix4x4 model;
};

// Where the sun's box lies on its map, which repeats across the sun's view: the box's corner
// in map widths from where the first repeat begins. The box is one map wide.
struct ShadowWindow {
    float x = 0, y = 0;
};

// The sun's shadow map covers a box of the quality's shadow distance ahead of the camera.
// `lightViewProjection` takes the world to the first repeat of the map; the device draws each
// caster where `window` says the map holds it.
struct ShadowView {
    Matrix4x4 lightViewProjection;
    ShadowWindow window;
    std::vector<DrawItem> casters;
    int mapSize = 2048;  // texels on a side
    int taps = 4;        // filtered lookups per shaded pixel: 4 soft, 1 cheaper
    // The lookup's depth bias in the map's depth units (0..1 over the box's depth): a constant, and
    // how much it grows per unit of the receiver's slope to the sun (the tangent of its angle).
    // The renderer sets both from the box's size in metres; these are the race's box at 2048.
    Vector2 depthBias{1.0e-4f, 3.7e-4f};
};

// How much the frame may cost: the shadow map's detail and reach, and its filtering.
enum class RenderQuality { Low = 0, Medium = 1, High = 2 };
struct QualityParams {
    int shadowMapSize;
    int shadowTaps;
    float shadowDistance;  // metres of shadowed view ahead of each camera
    float renderScale;     // the 3D view's resolution against the screen's; 2D stays sharp
};

struct CameraView {
    const Texture* target = nullptr;  // null: the screen
    Matrix4x4 view, projection;
    Vector3 position;
    Color clearColor;
    int clearFlags = 0;  // CameraClearFlags
    std::vector<DrawItem> items;
    std::vector<PostEffectPass> post;
    bool hasShadow = false;
    ShadowView shadow;
};

struct SunLight {
    Vector3 direction{0.3f, -0.8f, 0.5f};  // travel direction of the light
    Color color{1, 1, 1, 1};
    float intensity = 1;
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    bool shadows = false;
};

struct RenderFrame {
    int width = 0, height = 0;
    float renderScale = 1;    // the cameras draw at this fraction of width x height
    bool keepPixels = false;  // drawn aside and copied to the window, so ReadPixels can read it
    SunLight sun;
    std::vector<CameraView> cameras;
    size_t culled = 0;  // renderers outside every camera's view
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual const char* Name() const = 0;
    virtual bool headless() const { return false; }
    // Draws the frame and then the current Draw2D list on top.
    virtual void DrawFrame(const RenderFrame& frame) = 0;
    // The last finished frame as RGBA rows, top row first; false when there is none or it went
    // straight to the window (see RenderFrame::keepPixels and Renderer::ReadFrame).
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

// Headless: keeps the last frame's figures for tests and never touches a GPU.
class NullRenderDevice : public RenderDevice {
public:
    const char* Name() const override { return "null"; }
    bool headless() const override { return true; }
    void DrawFrame(const RenderFrame& frame) override;
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

    long framesDrawn = 0;
    size_t lastCameras = 0, lastItems = 0, lastPostPasses = 0, last2DCommands = 0;
};

class Renderer : public EngineSystem {
public:
    // Replaces the device (and adds the system on first use).
    static void Install(std::unique_ptr<RenderDevice> device);
    static void Uninstall();
    static RenderDevice* device();
    static bool installed();

    // Collects what the enabled cameras see this frame.
    static RenderFrame CollectFrame();

    // The quality frames are drawn at (High until set). SetQuality turns the automatic choice off.
    static void SetQuality(RenderQuality q);
    static RenderQuality quality();
    static QualityParams Params(RenderQuality q);
    static const char* QualityName(RenderQuality q);  // "low", "medium", "high"
    // Automatic: starts from the CPUs the game may use (QualityForCores), then, once the first
    // few seconds of drawn frames are timed, steps down while their median misses the frame-rate
    // target (Device::targetFrameRate) by more than 15 %. Never steps up by itself.
    static void SetAutoQuality();
    static bool autoQuality();  // chosen automatically (measuring or settled)
    static RenderQuality QualityForCores(int cores);
    static int UsableCores();
    static constexpr float kAutoSampleSeconds = 3.f;

    // The last frame's pixels (RGBA rows, top row first). A frame that went straight to the window
    // cannot be read back, so the same scene is drawn once more, kept aside. False when no frame
    // has been drawn or the device draws none.
    static bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Writes the last frame as PNG. False with a reason when the path is bad or no frame exists.
    static bool SaveScreenshot(const std::string& path, std::string& error);
    // A writable path ending in ".png" whose folder exists; explains the fault otherwise.
    static bool ValidateScreenshotPath(const std::string& path, std::string& error);
    // True while a real device draws (a window is open), so screenshots can be taken.
    static bool drawsPixels();

    void Render() override;
    void FrameEnd() override;
};

}  // namespace apex
