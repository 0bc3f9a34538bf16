#include "race/input_system.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/vehicle/vehicle_controller.h"

namespace apex {

void InputSystem::Brake(bool b) {
    braking_ = b;
    if (carController) carController->brakeInput = b ? 1.f : 0.f;
}

void InputSystem::SwitchController(int type) {
    controllerType = type == 1 ? 1 : 0;
    left = right = false;
    if (onControllerSwitched) onControllerSwitched(controllerType);
}

void InputSystem::FixedUpdate() {
    VehicleController* vc = carController;
    if (!vc || vc->AIController || !vc->enabled()) return;
    // An autopilot on the player's car writes the inputs itself.
    if (Component* ai = vc->gameObject()->GetComponentByTypeName("AICarController"); ai && ai->enabled()) return;
    const bool keyLeft = Input::GetKey("Left") || Input::GetKey("A");
    const bool keyRight = Input::GetKey("Right") || Input::GetKey("D");
    float steer = 0;
    if (keyLeft || keyRight) steer = (keyRight ? 1.f : 0.f) - (keyLeft ? 1.f : 0.f);
    else if (controllerType == 1) steer = (right ? 1.f : 0.f) - (left ? 1.f : 0.f);
    else steer = std::clamp(Input::acceleration().x * tiltSensitivity, -1.f, 1.f);
    vc->steerInput = steer;
    const bool keyBrake = Input::GetKey("Down") || Input::GetKey("S");
    vc->brakeInput = (braking_ || keyBrake) ? 1.f : 0.f;
}

}  // namespace apex
