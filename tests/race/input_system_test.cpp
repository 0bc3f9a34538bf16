// The player's controls: arrow buttons and tilt, the normal and the sharp-turn brake, and the
// keyboard and game controller pressing the same inputs.
#include "race/input_system.h"

#include <gtest/gtest.h>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"

namespace apex {
namespace {

// Length of one step in seconds. The expected values below are rates multiplied by this and by the
// number of steps.
constexpr float kDt = 1.f / 45.f;

// Joins an InputSystem to a test car in an otherwise plain scene. Tests press inputs on either the
// device layer or the InputSystem itself, step the loop, and read the result from the vehicle's
// steer, gas and brake inputs.
class PlayerInput : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Input::Reset();
        Log::SetStderr(false);
        SceneManager::Activate(std::make_unique<Scene>("InputTest"));
        GameObject* car = BuildTestCar("Car", {0, 0.5f, 0}, Quaternion::identity());
        car->tag = "Player";
        vc = car->GetComponent<VehicleController>();
        vc->rigid->isKinematic = true;  // the speed each case sets stays put
        in = GameObject::Create("Input")->AddComponent<InputSystem>();
        in->carController = vc;
        in->aControll = GameObject::Create("Arrows");
        in->gControll = GameObject::Create("Tilt");
        // Layout 1, the arrows, is the starting point for tests that do not choose their own. It
        // comes after the two button groups are assigned, because switching shows one and hides
        // the other.
        in->SwitchController(1);
    }
    void TearDown() override {
        GameLoop::Reset();
        // Input is global, so a key or controller left held here would reach the next test.
        Input::Reset();
        Log::SetStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) GameLoop::Step(kDt);
    }
    VehicleController* vc = nullptr;
    InputSystem* in = nullptr;
};

TEST_F(PlayerInput, SwitchingTheLayoutShowsItsButtonsAndAnyOtherValueLeavesNoSteering) {
    struct Case {
        int layout;
        bool arrows, tilt;
    } cases[] = {{1, true, false}, {0, false, true}, {2, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        in->SwitchController(c.layout);
        EXPECT_EQ(in->arrowInput, c.arrows) << c.layout;
        EXPECT_EQ(in->accelInput, c.tilt) << c.layout;
        // Only layouts 0 and 1 define which button group is visible, so the groups are not checked
        // for other values.
        if (c.layout == 0 || c.layout == 1) {
            EXPECT_EQ(in->aControll->activeSelf(), c.arrows);
            EXPECT_EQ(in->gControll->activeSelf(), c.tilt);
        }
    }
    // The last case left layout -1 active. Neither a strong tilt nor a held arrow may then move
    // the steering away from 0.3.
    vc->steerInput = 0.3f;
    Input::SetAcceleration({0.9f, 0, -1});
    in->left = true;
    Frames(3);
    EXPECT_EQ(vc->steerInput, 0.3f);
}

TEST_F(PlayerInput, ArrowsRampBothHeldStayCentredAndReleasedEaseBack) {
    in->left = true;
    Frames(9);
    // Arrows steer at 2 per second: nine steps of 1/45 s give -0.4.
    EXPECT_NEAR(vc->steerInput, -9 * 2 * kDt, 1e-4f);
    in->right = true;  // left clamps to at most 0, then right to at least 0
    Frames(5);
    EXPECT_EQ(vc->steerInput, 0.f);
    in->left = false;
    // One second at 2 per second would reach 2, so this also shows the stop at full lock.
    Frames(45);
    EXPECT_EQ(vc->steerInput, 1.f);
    in->right = false;
    Frames(1);
    // Releasing eases back at 5 per second, faster than the ramp: one step takes 1 down to about
    // 0.889.
    EXPECT_NEAR(vc->steerInput, 1.f - 5 * kDt, 1e-4f);
}

TEST_F(PlayerInput, BrakeCentredOrSlowIsANormalBrakeAndCutsTheThrottleOnlyBelow30) {
    struct Case {
        float steer, speed;
    } normal[] = {{0.f, 120.f}, {0.04f, 120.f}, {0.6f, 40.f}, {-0.6f, 20.f}};
    // The first two cases are fast but centred, and 0.04 still counts as centred. The last two are
    // turned well over but slow. Either condition alone is enough for the normal brake.
    for (const Case& c : normal) {
        vc->steerInput = c.steer;
        vc->CurrentSpeed = c.speed;
        in->Brake(true);
        EXPECT_TRUE(in->brake) << c.steer << " " << c.speed;
        EXPECT_FALSE(in->inputDownBrake);
        EXPECT_EQ(vc->brakeInput, 1.f);
        EXPECT_NE(vc->behaviorType, BehaviorType::Drift);
        // Released after each case so that the next press starts afresh.
        in->Brake(false);
    }
    in->SwitchController(2);  // no steering: the brake alone is watched
    vc->steerInput = 0;
    vc->CurrentSpeed = 60;
    vc->gasInput = 1;
    in->Brake(true);
    // Dropping the gas flag is not enough to cut the throttle at 60; the cut comes only once the
    // speed is below 30.
    in->gas = false;
    Frames(5);
    EXPECT_EQ(vc->gasInput, 1.f);  // above 30 only the brake input is set
    vc->CurrentSpeed = 25;
    Frames(1);
    EXPECT_EQ(vc->gasInput, 0.f);
    EXPECT_FALSE(in->gas);
    in->Brake(false);
    // The release turns the gas flag back on and clears the brake at once, but the throttle itself
    // climbs gradually: ten steps give about 0.667.
    EXPECT_TRUE(in->gas);
    EXPECT_EQ(vc->brakeInput, 0.f);
    Frames(10);
    EXPECT_NEAR(vc->gasInput, 10 * 3 * kDt, 1e-4f);  // the throttle climbs back at 3 per second
}

TEST_F(PlayerInput, SharpTurnBrakeWidensTheSteeringSlidesAndRecoversAfterTheRelease) {
    in->SwitchController(0);
    Input::SetAcceleration({0.2f, 0, -1});
    Frames(1);
    EXPECT_NEAR(vc->steerInput, 0.2f, 1e-5f);
    // Fast and already turned by 0.2, so the same brake button now starts a slide instead of a
    // normal brake.
    vc->CurrentSpeed = 90;
    vc->brakeInput = 0;
    vc->gasInput = 1;
    in->Brake(true);
    EXPECT_TRUE(in->inputDownBrake);
    EXPECT_FALSE(in->brake);
    EXPECT_EQ(vc->highspeedsteerAngle, 60.f);
    EXPECT_EQ(vc->brakeTorque, 1000.f);
    EXPECT_EQ(vc->brakeInput, 0.f);  // speed is kept
    EXPECT_EQ(vc->gasInput, 1.f);
    EXPECT_EQ(vc->behaviorType, BehaviorType::Drift);
    EXPECT_EQ(in->targetMaxRotationDamping, 3.f);
    Frames(10);
    EXPECT_NEAR(vc->steerInput, 0.5f, 1e-5f);  // tilt 2.5 times as strong
    EXPECT_EQ(vc->highspeedsteerAngle, 60.f);  // held while the brake is

    in->Brake(false);
    EXPECT_EQ(vc->behaviorType, BehaviorType::Racing);
    EXPECT_EQ(vc->brakeTorque, vc->initialBrakeTorque);
    EXPECT_EQ(in->targetMaxRotationDamping, 8.f);
    Frames(1);
    EXPECT_NEAR(vc->steerInput, 0.2f, 1e-5f);
    // The widened angle narrows at 15 degrees per second after the release, so the first step
    // takes 60 to about 59.67.
    EXPECT_NEAR(vc->highspeedsteerAngle, 60.f - 15 * kDt, 1e-4f);
    // Going from 60 to 20 takes 120 steps, so 200 also show that the angle stops at 20.
    Frames(200);
    EXPECT_EQ(vc->highspeedsteerAngle, 20.f);
}

TEST_F(PlayerInput, TiltHasNoDeadZoneAndTheRecentredNeutralIsStraightAhead) {
    in->SwitchController(0);
    Input::SetAcceleration({0.01f, 0, -1});
    Frames(1);
    EXPECT_NEAR(vc->steerInput, 0.01f, 1e-6f);
    Input::SetAcceleration({0.3f, 0, -1});  // the phone held tilted
    // Makes the current reading of 0.3 the neutral, so the later reading of 0.1 steers by 0.1 -
    // 0.3 = -0.2.
    in->RecentreTilt();
    Frames(1);
    EXPECT_NEAR(vc->steerInput, 0.f, 1e-6f);
    Input::SetAcceleration({0.1f, 0, -1});
    Frames(1);
    EXPECT_NEAR(vc->steerInput, -0.2f, 1e-5f);
}

TEST_F(PlayerInput, KeyboardAndControllerPressTheSameInputsAndAnUnpluggedControllerLeavesNothingHeld) {
    // Keyboard: arrows steer, Space brakes.
    Input::SetKey("Left", true);
    Frames(2);
    EXPECT_TRUE(in->left);
    EXPECT_LT(vc->steerInput, 0.f);
    Input::SetKey("Left", false);
    Frames(1);
    EXPECT_FALSE(in->left);
    // Slow enough that Space gives the normal brake whatever the steering.
    vc->CurrentSpeed = 10;
    Input::SetKey("Space", true);
    Frames(1);
    EXPECT_TRUE(in->brake);
    Input::SetKey("Space", false);
    Frames(1);
    EXPECT_FALSE(in->brake);

    // A HUD button held while no device changes stays held.
    in->right = true;
    Frames(3);
    EXPECT_TRUE(in->right);
    in->right = false;

    // Controller: held left and brake, then pulled out mid-race.
    Input::SetPadConnected(true);
    Input::SetPadButton(PadButton::DpadLeft, true);
    Input::SetPadAxis(PadAxis::TriggerRight, 1.f);
    Frames(3);
    EXPECT_TRUE(in->left);
    EXPECT_TRUE(in->brake);
    // The button and trigger are never released by the test, so the disconnect alone must clear
    // them; otherwise the car would go on steering and braking.
    Input::SetPadConnected(false);
    Frames(1);
    EXPECT_FALSE(in->left);
    EXPECT_FALSE(in->brake);
    EXPECT_EQ(vc->brakeInput, 0.f);
    EXPECT_EQ(Input::GetPadAxis(PadAxis::TriggerRight), 0.f);
    // A second is ample for the steering to ease back from the three steps of left.
    Frames(45);
    EXPECT_NEAR(vc->steerInput, 0.f, 0.01f);

    // Plugged back in, it steers again.
    Input::SetPadConnected(true);
    Input::SetPadAxis(PadAxis::LeftX, 0.9f);
    Frames(2);
    EXPECT_TRUE(in->right);
    EXPECT_GT(vc->steerInput, 0.f);
}

}  // namespace
}  // namespace apex
