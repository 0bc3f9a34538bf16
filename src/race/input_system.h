#pragma once
// The player's controls in a race: steering by tilt or by the arrow buttons, the brake, and the
// keyboard on desktop. The HUD buttons call Brake and set left/right; the race hands it the car.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

class VehicleController;

class InputSystem : public Component {
    APEX_COMPONENT(InputSystem)
public:
    static inline InputSystem* Instance = nullptr;
    VehicleController* carController = nullptr;
    bool left = false, right = false;
    int controllerType = 0;  // 0 tilt, 1 arrow buttons
    float tiltSensitivity = 2.f;

    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void FixedUpdate() override;

    void Brake(bool b);
    bool braking() const { return braking_; }
    void SwitchController(int type);
    // Layout-specific widgets (tilt or arrow buttons) are shown by whoever listens here.
    static inline std::function<void(int type)> onControllerSwitched;

private:
    bool braking_ = false;
};

}  // namespace apex
