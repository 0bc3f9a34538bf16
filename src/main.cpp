// Apex Drift: picks the backends and runs the game.
#include "core/game_context.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
    apex::App::AddStartupStep([](const apex::Options& o, const std::string&) {
        apex::GameContext::SetTestBuild(o.testBuild);
    });
    return apex::App::Run(argc, argv);
}
