// Apex Drift: picks the backends and runs the game.
#include "core/game_context.h"
#include "platform/app/app.h"
#include "platform/app/system_language.h"
#include "platform/audio/audio.h"
#include "platform/core/device.h"

int main(int argc, char** argv) {
    apex::App::AddStartupStep([](const apex::Options& o, const std::string&) {
        apex::GameContext::SetTestBuild(o.testBuild);
        apex::Device::SetSystemLanguage(apex::ReadSystemLanguage());
        apex::Audio::Install(o.headless);
    });
    return apex::App::Run(argc, argv);
}
