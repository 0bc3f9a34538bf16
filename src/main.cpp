// Apex Drift: picks the backends and runs the game.
#include "core/game_context.h"
#include "platform/app/app.h"
#include "platform/app/system_language.h"
#include "platform/audio/audio.h"
#include "platform/core/device.h"
#include "platform/render/dev_overlay.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_window.h"

int main(int argc, char** argv) {
    apex::App::SetWindowBackendFactory([] { return std::make_unique<apex::SdlWindow>(); });
    apex::App::AddStartupStep([](const apex::Options& o, const std::string&) {
        apex::GameContext::SetTestBuild(o.testBuild);
        apex::Device::SetSystemLanguage(apex::ReadSystemLanguage());
        // Headless runs walk the same scene through the null device: no window, no GL.
        if (o.headless) apex::Renderer::Install(std::make_unique<apex::NullRenderDevice>());
        apex::DevOverlay::Install();
        apex::Audio::Install(o.headless);
    });
    return apex::App::Run(argc, argv);
}
