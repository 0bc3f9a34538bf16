// Apex Drift: picks the backends and runs the game.
#include <iostream>

#include "core/game_context.h"
#include "core/tags.h"
#include "platform/app/app.h"
#include "platform/app/main_entry_private.h"
#include "platform/app/system_language.h"
#include "platform/audio/audio.h"
#include "platform/core/device.h"
#include "platform/core/scene.h"
#include "platform/app/dev_overlay.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/ui/screen_fit.h"
#include "platform/vehicle/sandbox_driver.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/content_check.h"

int main(int argc, char** argv) {
    // The game context and its managers exist for every first scene, not only the garage.
    apex::App::SetBootScene("Boot");
    apex::App::SetWindowBackendFactory([] { return std::make_unique<apex::SdlWindow>(); });
    apex::App::AddStartupStep([](const apex::Options& o, const std::string&) {
        apex::GameContext::SetTestBuild(o.testBuild);
        apex::Device::SetSystemLanguage(apex::ReadSystemLanguage());
        // Headless runs walk the same scene through the null device: no window, no GL.
        if (o.headless) apex::Renderer::Install(std::make_unique<apex::NullRenderDevice>());
        apex::DevOverlay::Install();
        apex::RegisterScreenFitCommands();
        apex::Audio::Install(o.headless);
    });
    apex::App::SetTool([](const apex::Options& o) -> std::optional<int> {
        if (!o.checkContent) return std::nullopt;
        auto problems = apex::CheckAllContent();
        for (const auto& p : problems) std::cerr << "content: " << p << "\n";
        std::cout << (problems.empty() ? "content check passed" : "content check failed") << "\n";
        return problems.empty() ? 0 : 2;
    });
    // The sandbox on a race scene starts the car on the chosen layout's player slot.
    apex::App::AddSceneStartStep([](const apex::Options& o) {
        if (!o.sandbox) return;
        // The sandbox drives alone: no race is built round it.
        if (apex::GameObject* kit = apex::SceneManager::FindPath("RaceKit")) kit->SetActive(false);
        apex::GameObject* holder = apex::SceneManager::FindPath("Sandbox");
        apex::SandboxDriver* driver = holder ? holder->GetComponent<apex::SandboxDriver>() : nullptr;
        if (!driver) {
            driver = apex::GameObject::Create("Sandbox")->AddComponent<apex::SandboxDriver>();
            driver->carName = "Car";
        }
        if (driver->carTag.empty()) driver->carTag = apex::Tag::Player;
        if (!o.sandboxScene.empty()) {
            const std::string level = "Track/Level" + std::to_string(o.layout);
            if (!apex::SceneManager::FindPath(level))
                throw apex::DataError("--layout " + std::to_string(o.layout) + ": scene " + o.sandboxScene +
                                      " has no layout " + std::to_string(o.layout));
            driver->spawnPath = level + "/StartPoint/7";
        }
        if (!o.car.empty()) driver->carPrefab = o.car;
    });
    return apex::App::Run(argc, argv);
}
