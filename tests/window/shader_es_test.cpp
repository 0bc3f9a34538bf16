// The one shader source must also build as GLSL ES 3.00 (phones) and as desktop GLSL 3.30.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/render/gl_device.h"

namespace apex {
namespace {

// Builds the renderer's shader programs in a real GL context, once for desktop GL and once for GL
// ES. WithContext creates a hidden window and a context of the requested kind, and CompileAll must
// run while that context is current. Failures are collected per program with the compile log, so
// one broken shader does not hide the next.
void CompileAll(bool es) {
    std::map<std::string, std::string> src;
    for (auto& [name, text] : GLRenderDevice::ShaderSources()) src[name] = text;
    // The same defines go in front of both stages, so vertex and fragment code agree on the
    // variant.
    for (const std::string& defines : GLRenderDevice::LitVariants()) {
        std::string log;
        EXPECT_TRUE(GLRenderDevice::CompileProgram(defines + src.at("lit.vert"), defines + src.at("lit.frag"), es, log))
            << "lit with\n"
            << defines << log;
    }
    const std::pair<const char*, const char*> programs[] = {
        {"shadow.vert", "shadow.frag"},       {"post.vert", "copy.frag"},    {"post.vert", "radial.frag"},
        {"post.vert", "radial_combine.frag"}, {"post.vert", "radial2.frag"}, {"post.vert", "radial2_combine.frag"},
        {"post.vert", "focus.frag"},          {"ui.vert", "ui.frag"}};
    for (auto& [vs, fs] : programs) {
        std::string log;
        // The at lookup throws when a name is missing, so a renamed shader fails the test instead
        // of being skipped.
        EXPECT_TRUE(GLRenderDevice::CompileProgram(src.at(vs), src.at(fs), es, log))
            << vs << " + " << fs << ": " << log;
    }
}

void WithContext(bool es) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL's GL attributes are global and must be set before the window is created.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_Window* w = SDL_CreateWindow("shaders", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    SDL_GLContext c = SDL_GL_CreateContext(w);
    // A machine that cannot provide this kind of context skips the test, as that says nothing
    // about the shaders.
    if (!c) {
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no " << (es ? "OpenGL ES 3.0" : "OpenGL 3.3") << " context here: " << SDL_GetError();
    }
    CompileAll(es);
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    // Keeps the ES or core profile request from carrying over to windows created later in the
    // process.
    SDL_GL_ResetAttributes();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Shaders, CompileAsDesktopGlsl330) { WithContext(false); }
TEST(Shaders, CompileAsGlslEs300) { WithContext(true); }

}  // namespace
}  // namespace apex
