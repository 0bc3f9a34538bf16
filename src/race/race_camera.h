#pragma once
// What the race asks of whatever camera follows the player's car. The race camera registers
// itself as the instance; without one the race runs unseen (tests, headless tools).
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/game_object.h"

namespace apex {

class IRaceCamera {
public:
    static inline IRaceCamera* Instance = nullptr;
    virtual ~IRaceCamera() = default;
    virtual void SetPlayerCar(Transform* car) = 0;
    virtual void InitCameraType(int type) = 0;
    virtual void PlayerChangeCamera() = 0;
    virtual void SetCameraEnabled(bool on) = 0;  // the camera that renders the race
    virtual void SetFollowing(bool on) = 0;      // the follow logic itself
    virtual void SetStartCameraPos() = 0;        // snap behind the car
    virtual void SetBoostView(int strength, float dt) { (void)strength, (void)dt; }  // 0: none
    virtual void EndBoost() {}
    // The finished race: the camera cycles its viewpoints while the results show.
    virtual void AutoChange() {}
};

// A plain chase view behind the player's car, with a bonnet view as its second mode. It moves
// the scene's main camera (`view`; the object tagged MainCamera when not set).
class RaceFollowCamera : public Component, public IRaceCamera {
    APEX_COMPONENT(RaceFollowCamera)
public:
    Ref<Transform> playerCar;
    Ref<GameObject> view;
    float distance = 7.5f, height = 2.6f, lookAhead = 6.f, stiffness = 6.f;
    int cameraMode = 0;  // 0 chase, 1 bonnet

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void SetPlayerCar(Transform* car) override { playerCar = car; }
    void InitCameraType(int type) override { cameraMode = type == 1 ? 1 : 0; }
    void PlayerChangeCamera() override { cameraMode = 1 - cameraMode; }
    void SetCameraEnabled(bool on) override;
    void SetFollowing(bool on) override { following_ = on; }
    void SetStartCameraPos() override;

private:
    bool following_ = true;
    void Place(float blend);
    GameObject* View();
};

}  // namespace apex
