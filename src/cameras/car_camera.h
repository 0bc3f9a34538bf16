#pragma once
// The race camera rig: chase view behind the player's car, hood view, the trackside view and
// the view cycle after the finish, plus the opponents' floating labels kept facing the viewer.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/routine/routine.h"

namespace apex {

class CarCamera;

enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3 };

// On a car: the chase distance and height that frame it well.
class CarCameraConfig : public Component {
    APEX_COMPONENT(CarCameraConfig)
public:
    float distance = 6.f;
    float height = 2.2f;
    void Fields(FieldVisitor& v) override {
        v("distance", distance);
        v("height", height);
    }
};

// A camera post beside the track. It stays put and watches the car; when the car gets too far
// or something hides it, the post jumps ahead of the car. The third jump hands the view on.
class TracksideCamera : public Component {
    APEX_COMPONENT(TracksideCamera)
public:
    float maxDistance = 45.f;  // metres before the post jumps ahead
    float lead = 30.f;         // how far ahead of the car a new post goes
    float sideOffset = 9.f;
    float postHeight = 3.5f;
    Ref<Transform> player;
    Ref<CarCamera> rig;
    float timer = 0;
    int changeCount = 0;

    void Fields(FieldVisitor& v) override;
    void LateUpdate() override;
    // Looks at the car now and moves the post if the car is out of its sight.
    void CheckView();

private:
    bool CarVisible() const;
    void MovePost();
};

class CarCamera : public Component {
    APEX_COMPONENT(CarCamera)
public:
    static inline CarCamera* Instance = nullptr;

    Ref<Camera> cam;
    Ref<GameObject> pivot;
    Ref<Transform> playerCar;
    Ref<Rigidbody> playerRigid;
    Ref<Transform> hoodCam;
    Ref<TracksideCamera> fixedCam;

    CameraMode cameraMode = CameraMode::TPS;
    int cameraSwitchCount = 0;
    float distance = 2, height = 2;
    float angle = 0;
    float heightDamping = 10;
    float rotationDamping = 3;
    float targetMaxRotationDamping = 8;
    float maxRotationDamping = 8;
    float targetFieldOfView = 60;
    float minimumFOV = 55, maximumFOV = 70;
    int speedf = 200;
    float hoodCameraFOV = 70;
    float maximumTilt = 15;
    float tiltAngle = 0;
    float orgSteerAngle = 40;
    float steerAngle = 0;
    float speed = 0;
    Vector3 targetPosition{};
    std::vector<Ref<Transform>> lookatMe;
    // Crash clips the player car's collision handling plays.
    std::string carColTie = "crash/metal", carColMutou = "crash/wood", carColLuZhang = "crash/roadblock",
                carColCar = "crash/car";
    bool autoChange = false;
    float timer = 0, changeTime = 3;
    int autoCurrentCameraIndex = 0;

    // Name of the car child the hood view sits on.
    static constexpr const char* kHoodMount = "HoodCam";

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

    void GetPlayerCar();
    void InitCameraType(int t);
    void PlayerChangeCamera();
    void SetStartCameraPos();
    void SetTPS();
    void SetFPS();
    void SetFIXED();
    void AutoChange();
    void CameraConfig0();
    void CameraConfig1();
    void CameraConfig2();
    void RegisterLookAtMeTran(Transform* tra);

    // The chase view's step for one frame of `dt` seconds (LateUpdate calls it in TPS).
    void ChaseStep(float dt);
    // Turns and scales the label holders (every second frame).
    void UpdateLabels();

private:
    void SetChase(float d, float h, float a);
    Routine SettleOnMount();
};

}  // namespace apex
