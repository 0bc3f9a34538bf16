#include "race/input_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"

namespace apex {

void InputSystem::Fields(FieldVisitor& v) {
    v("aControll", aControll);
    v("gControll", gControll);
    v("accelSmooth", accelSmooth);
}

void InputSystem::Awake() { Instance = this; }

void InputSystem::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void InputSystem::OnDisable() {
    // The race is over or paused: nothing the devices held stays held.
    devLeft_ = devRight_ = devBrake_ = false;
}

void InputSystem::SwitchController(int i) {
    accelInput = false;
    arrowInput = false;
    if (i == 1) {
        if (aControll) aControll->SetActive(true);
        if (gControll) gControll->SetActive(false);
        arrowInput = true;
    } else if (i == 0) {
        if (aControll) aControll->SetActive(false);
        if (gControll) gControll->SetActive(true);
        accelInput = true;
    }
    if (onControllerSwitched) onControllerSwitched(i);
}

void InputSystem::RecentreTilt() { tiltNeutral = Input::acceleration().x; }

void InputSystem::Brake(bool state) {
    VehicleController* V = carController;
    if (!V) return;
    if (state) {
        if (std::abs(V->steerInput) >= 0.05f && V->CurrentSpeed > 40) {
            // The drift grip first: its preset would narrow the wider steering again.
            V->SetDrift();
            inputDownBrake = true;
            V->highspeedsteerAngle = 60;
            V->brakeTorque = 1000;
            accelSmooth = 2.5f;
            targetMaxRotationDamping = 3;
        } else {
            brake = true;
            V->brakeInput = 1;
        }
        return;
    }
    if (V->behaviorType == BehaviorType::Drift) V->SetRacing();
    targetMaxRotationDamping = 8;
    inputDownBrake = false;
    V->brakeInput = 0;
    gas = true;
    brake = false;
    V->brakeTorque = V->initialBrakeTorque;
    accelSmooth = 1;
}

void InputSystem::Brake(bool state, bool canDrift) {
    VehicleController* V = carController;
    if (!V) return;
    if (state) {
        brake = true;
        if (canDrift) {
            V->SetDrift();
            accelSmooth = 2.5f;
        } else {
            V->brakeInput = 1;
        }
        return;
    }
    V->brakeInput = 0;
    V->SetRacing();
    accelSmooth = 2;
    gas = true;
    brake = false;
}

void InputSystem::ReadDevices() {
    // Keyboard: arrows or A/D steer (as the arrow buttons; in the tilt layout the platform turns
    // them into a tilt), Space or Down brakes, N spends a nitro charge, B burns the gauge.
    // Controller: d-pad or left stick steers, A, B or the right trigger brakes, X or the right
    // shoulder burns the gauge, Y or the left shoulder spends a nitro charge.
    const float stick = Input::GetPadAxis(PadAxis::LeftX);
    const bool padLeft = Input::GetPadButton(PadButton::DpadLeft) || (arrowInput && stick < -0.5f);
    const bool padRight = Input::GetPadButton(PadButton::DpadRight) || (arrowInput && stick > 0.5f);
    const bool keysSteer = arrowInput;
    const bool dl = padLeft || (keysSteer && (Input::GetKey("Left") || Input::GetKey("A")));
    const bool dr = padRight || (keysSteer && (Input::GetKey("Right") || Input::GetKey("D")));
    // Only changes are handed on, so a HUD button held at the same time is not overridden.
    if (dl != devLeft_) left = dl, devLeft_ = dl;
    if (dr != devRight_) right = dr, devRight_ = dr;
    const bool db = Input::GetKey("Space") || Input::GetKey("Down") || Input::GetPadButton(PadButton::A) ||
                    Input::GetPadButton(PadButton::B) || Input::GetPadAxis(PadAxis::TriggerRight) > 0.5f;
    if (db != devBrake_) {
        devBrake_ = db;
        if (guideBrake)
            Brake(db, guideCanDift);
        else
            Brake(db);
    }
    GameControll* gc = GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
    if (!gc) return;
    static bool padGauge = false, padNos = false;
    const bool g = Input::GetPadButton(PadButton::X) || Input::GetPadButton(PadButton::RightShoulder);
    const bool n = Input::GetPadButton(PadButton::Y) || Input::GetPadButton(PadButton::LeftShoulder);
    if (Input::GetKeyDown("B") || (g && !padGauge)) gc->UseNosInGame();
    if (Input::GetKeyDown("N") || (n && !padNos)) gc->UseFullInGame();
    padGauge = g;
    padNos = n;
}

void InputSystem::Update() {
    VehicleController* V = carController;
    if (!V || V->AIController) return;
    // The autopilot on the player's car writes the inputs itself.
    if (Component* ai = V->gameObject()->GetComponentByTypeName("AICarController"); ai && ai->enabled()) return;
    ReadDevices();
    const float dt = Time::deltaTime();
    if (accelInput) {
        const float tilt = Input::acceleration().x - tiltNeutral + Input::GetPadAxis(PadAxis::LeftX);
        V->steerInput = tilt * accelSmooth;
    } else if (arrowInput) {
        if (left) V->steerInput = std::clamp(V->steerInput - 2 * dt, -1.f, 0.f);
        if (right) V->steerInput = std::clamp(V->steerInput + 2 * dt, 0.f, 1.f);
        if (!left && !right) V->steerInput = V->steerInput + (0 - V->steerInput) * std::clamp(5 * dt, 0.f, 1.f);
    }
    if (gas) V->gasInput += 3 * dt;
    if (brake && V->direction == 1 && V->CurrentSpeed < 30) {
        V->brakeInput += 5 * dt;
        gas = false;
        V->gasInput = 0;
    }
    V->gasInput = std::clamp(V->gasInput, 0.f, 1.f);
    V->brakeInput = std::clamp(V->brakeInput, 0.f, 1.f);
    if (!inputDownBrake) V->highspeedsteerAngle = std::max(20.f, V->highspeedsteerAngle - 15 * dt);
}

}  // namespace apex
