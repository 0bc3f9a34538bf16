#pragma once
// The player's controls in a race. The car accelerates by itself; the player steers by tilt or
// by the arrow buttons and brakes. Braking while steering at speed is the sharp-turn brake: the
// steering opens up instead of the brakes, and the slide that follows fills the boost gauge.
// On the desktop the keyboard and a game controller press the same inputs the HUD buttons do.
#include <functional>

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
    Ref<GameObject> aControll, gControll;  // the HUD's arrow-button and tilt layouts
    bool accelInput = false;
    bool arrowInput = false;
    bool left = false, right = false;  // held steer buttons
    bool gas = false;                  // throttle climbing back after a brake
    bool brake = false;                // normal brake held
    bool inputDownBrake = false;       // sharp-turn brake held
    float accelSmooth = 1;
    // The tilt reading taken as straight ahead; the player recentres it.
    float tiltNeutral = 0;
    // How hard the chase camera swings round behind the car: low during a sharp-turn brake.
    float targetMaxRotationDamping = 8;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Update() override;

    void SwitchController(int i);
    void Brake(bool state);
    void Brake(bool state, bool guideCanDift);
    void RecentreTilt();
    // What the keyboard or game controller holds now (the HUD's buttons aside).
    bool DeviceSteers() const { return devLeft_ || devRight_; }
    bool DeviceLeft() const { return devLeft_; }
    bool DeviceBrakes() const { return devBrake_; }

    // The layout's HUD widgets are shown by whoever listens here (besides aControll/gControll).
    static inline std::function<void(int type)> onControllerSwitched;
    // The tutorial's HUD variant brakes through the guided brake.
    static inline bool guideBrake = false, guideCanDift = false;

private:
    void ReadDevices();
    bool devLeft_ = false, devRight_ = false, devBrake_ = false;
};

}  // namespace apex
