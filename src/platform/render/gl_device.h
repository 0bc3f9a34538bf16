#pragma once
// OpenGL 3.3 core / OpenGL ES 3.0 device. Created by the window once its context is current;
// every call stays on the main thread, except the copy a presenter makes on its own (CopyToWindow).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/renderer.h"

namespace apex {

// A finished frame, handed to the presenter.
struct PresentedFrame {
    unsigned texture = 0;  // the frame's colour, width x height, bottom row first
    int width = 0, height = 0;
    void* fence = nullptr;  // a GLsync that signals once the device's commands for the frame are done
};

// Puts finished frames on the window from a thread of its own, with a context that shares the
// device's objects: it waits for each frame, copies it into the window and swaps. Meanwhile the
// device draws the next frame, instead of waiting for the rasteriser and the window itself.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    // Takes the frame once the one before it is on screen.
    virtual void Present(const PresentedFrame& frame) = 0;
    // Returns once every frame handed over is on screen and its texture no longer read.
    virtual void Flush() = 0;
};

class GLRenderDevice : public RenderDevice {
public:
    // Compiles the shaders; null with the reason when the context cannot run them. With a
    // presenter each frame is drawn into one of two targets of the window's size, in turn, and
    // handed over; without one the device swaps itself. The owner flushes the presenter before it
    // destroys the device. The destructor does not: at an exit from inside a swap (Xlib ends the
    // process when the display goes away) it runs on the presenter's own thread.
    static std::unique_ptr<GLRenderDevice> Create(std::function<void()> swapBuffers, FramePresenter* presenter, bool es,
                                                  std::string& error);
    // On the presenter's thread, its context current: waits for the frame's fence, frees it and
    // copies the frame into the window's back buffer. `fbo` is that context's read framebuffer,
    // made on first use; FreeCopyObjects deletes it.
    static void CopyToWindow(const PresentedFrame& frame, unsigned& fbo);
    static void FreeCopyObjects(unsigned& fbo);
    ~GLRenderDevice() override;

    const char* Name() const override { return "gl"; }
    void DrawFrame(const RenderFrame& frame) override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    // Casters drawn into the sun's map by the last shadow pass: 0 when the map it kept still held.
    int shadowDraws() const;
    // Times the last frame's views were handed to the rasteriser before their end, in pieces of
    // at most SetViewPieceTriangles triangles each (0: whole; the software rasteriser's default
    // splits them where there are cores to rasterise beside the main thread).
    int viewFlushes() const;
    void SetViewPieceTriangles(int triangles);
    int viewPieceTriangles() const;
    // Lit draws of the last frame wholly outside the sun's box, drawn without shadow lookups
    // (at the qualities with four lookups a pixel).
    int unshadowedDraws() const;
    // While minimised nothing is drawn or swapped.
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // Every shader as (name, source without the #version line), for compile checks.
    static std::vector<std::pair<std::string, std::string>> ShaderSources();
    // The #define lines of every build of "lit.vert"/"lit.frag" the device makes.
    static std::vector<std::string> LitVariants();
    // The header each source gets: desktop GLSL 3.30 core or GLSL ES 3.00.
    static std::string ShaderHeader(bool es);
    // Compiles and links one vertex + fragment pair in the current context; false with the log.
    static bool CompileProgram(const std::string& vs, const std::string& fs, bool es, std::string& log);

    struct Impl;

private:
    GLRenderDevice();
    std::unique_ptr<Impl> impl_;
    bool paused_ = false;
};

}  // namespace apex
