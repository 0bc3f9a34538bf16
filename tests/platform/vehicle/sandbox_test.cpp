/*
 * Checks the option that selects the sandbox scene, then plays that scene through the real game
 * loop. The option test only parses argument lists and looks at the result. The two scene tests
 * work on global state, so each one resets the loop, sets the asset root and installs the scene
 * loader before loading, and resets the loop again at the end.
 */
#include <gtest/gtest.h>

#include "platform/app/game_loop.h"
#include "platform/app/options.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/sandbox_driver.h"
#include "platform/vehicle/vehicle_controller.h"

using namespace apex;

namespace {

TEST(SandboxOptions, SandboxPicksItsOwnGround) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string scene;
    };
    const Case cases[] = {
        {{"--sandbox"}, true, "Sandbox"},
        {{"--headless", "--sandbox", "--frames", "10"}, true, "Sandbox"},
        {{}, true, "Garage"},
        {{"--sandbox", "--scene", "3"}, false, ""},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(ParseOptions(c.args, o, error), c.ok) << error;
        // The scene is compared only after a successful parse. A refused command line must name
        // the option in its error instead.
        if (c.ok) {
            EXPECT_EQ(o.scene, c.scene);
        } else {
            EXPECT_NE(error.find("--sandbox"), std::string::npos);
        }
    }
    EXPECT_NE(UsageText().find("--sandbox"), std::string::npos);
}

TEST(Sandbox, KeyboardDrivesTheCarAndTheChaseViewFollows) {
    GameLoop::Reset();
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    SceneLoader::Install();
    SceneManager::LoadSceneNow("Sandbox");
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) GameLoop::Step(1.f / 45);
    };
    frames(2);
    GameObject* car = SceneManager::FindPath("Car");
    // The scene's main camera is the chase view.
    GameObject* chase = SceneManager::FindPath("Main Camera");
    ASSERT_TRUE(car && chase);
    ASSERT_EQ(Camera::main(), chase->GetComponent<Camera>());
    auto* vc = car->GetComponent<VehicleController>();
    Input::SetKey("Up", true);
    frames(45 * 6);
    EXPECT_GT(vc->CurrentSpeed, 80.f);
    EXPECT_LT(Vector3::Distance(chase->transform()->position(), car->transform()->position()), 12.f);
    // The vector runs from camera to car, so a positive dot product with the car's forward means
    // the camera is behind.
    EXPECT_GT(Vector3::Dot(car->transform()->position() - chase->transform()->position(), car->transform()->forward()),
              0.f)
        << "the view sits behind the car";
    Input::SetKey("Up", false);
    Input::SetKey("Down", true);
    // 360 steps, which must cover both braking from over 80 and the change into reverse.
    frames(45 * 8);
    EXPECT_EQ(vc->direction, -1) << "holding the brake at a standstill reverses";
    EXPECT_LT(Vector3::Dot(car->GetComponent<Rigidbody>()->velocity(), car->transform()->forward()), -1.f);
    Input::SetKey("Down", false);
    GameLoop::Reset();
}

// Off the edge of the flat ground the car would fall for ever; it starts again instead.
TEST(Sandbox, ACarThatFallsOutOfTheWorldStartsAgain) {
    GameLoop::Reset();
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    SceneLoader::Install();
    SceneManager::LoadSceneNow("Sandbox");
    GameLoop::Step(1.f / 45);
    GameObject* car = SceneManager::FindPath("Car");
    ASSERT_TRUE(car);
    const Vector3 start = car->transform()->position();
    // The second position has y = 0 and a NaN x, so a test of height alone would not notice it.
    for (Vector3 away : {Vector3{0, -100000, 0}, Vector3{NAN, 0, 0}}) {
        car->transform()->SetPosition(away);
        car->GetComponent<Rigidbody>()->SetVelocity({0, -500, 0});
        for (int i = 0; i < 3; ++i) GameLoop::Step(1.f / 45);
        // A NaN distance fails this comparison too, so a position that never recovered cannot
        // pass. The margin leaves room for movement during the three steps.
        EXPECT_LT(Vector3::Distance(car->transform()->position(), start), 2.f);
    }
    GameLoop::Reset();
}

}  // namespace
