#pragma once
// The handling sandbox: spawns a test car on the scene's ground, drives it from the keyboard
// and keeps a chase-view object behind it for the camera to sit on.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

#include <string>

namespace apex {

class VehicleController;

// Keys: Up/W throttle, Down/S brake (held at a standstill: reverse), Left/Right or A/D steer,
// Space drift preset while held, R puts the car back on its wheels.
class SandboxDriver : public Component {
    APEX_COMPONENT(SandboxDriver)
public:
    Vector3 spawnPosition{0, 0.5f, 0};
    float spawnYaw = 0;
    float chaseDistance = 6.5f;
    float chaseHeight = 2.4f;
    float reportInterval = 2.f;  // seconds between speed lines in the log, 0 for none
    // A car this far below its start (or at a non-finite place) starts again from its start pose;
    // on a race track the track's own watch puts it back on the road long before that.
    float fallDepth = 500.f;
    // Optional: an object path whose pose the car starts at (a grid slot of a race layout).
    std::string spawnPath;
    // Optional: a car prefab to drive instead of the plain test car.
    std::string carPrefab;
    // The plain test car's object name, and the tag the driven car wears (the project's player
    // tag; empty leaves the car's own).
    std::string carName = "TestCar";
    std::string carTag;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    VehicleController* car() const { return car_.get(); }

private:
    Ref<VehicleController> car_;
    Ref<GameObject> chase_;
    Vector3 startPos_;
    Quaternion startRot_;
    float reportTimer_ = 0;
    float reverseHold_ = 0;
    bool drifting_ = false;
};

}  // namespace apex
