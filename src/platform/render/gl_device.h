#pragma once
// OpenGL 3.3 core / OpenGL ES 3.0 device. Created by the window once its context is current;
// every call stays on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/renderer.h"

namespace apex {

class GLRenderDevice : public RenderDevice {
public:
    // Compiles the shaders; null with the reason when the context cannot run them.
    static std::unique_ptr<GLRenderDevice> Create(std::function<void()> swapBuffers, bool es, std::string& error);
    ~GLRenderDevice() override;

    const char* Name() const override { return "gl"; }
    void DrawFrame(const RenderFrame& frame) override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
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
