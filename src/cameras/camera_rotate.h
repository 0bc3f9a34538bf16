#pragma once
// The garage's orbit camera round the display car: drags turn it, a preset viewpoint (paint or
// upgrade) can take over, and after a moment without drags it drifts round by itself.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

// A preset viewpoint: the camera takes `bodyTemp`'s rotation and backs off by `distancel`.
class PointCarmeraVec : public Component {
    APEX_COMPONENT(PointCarmeraVec)
public:
    Ref<Transform> bodyTemp;
    Vector3 offsetVector;
    float distancel = 5;
    void Fields(FieldVisitor& v) override {
        v("bodyTemp", bodyTemp);
        v("offsetVector", offsetVector);
        v("distancel", distancel);
    }
};

class CameraRotate : public Component {
    APEX_COMPONENT(CameraRotate)
public:
    Ref<Transform> targetObject;
    float averageDistance = 5;
    float xSpeed = 200, ySpeed = 200;
    int yMinLimit = -80, yMaxLimit = 80;
    float zoomDampening = 5;
    float rotateOnOff = 1;
    float xDeg = 0, yDeg = 0;
    float currentDistance = 0;
    Quaternion currentRotation, desiredRotation, rotation;
    Vector3 position;
    float idleTimer = 0, idleSmooth = 0;
    float offsetX = 0, offsetY = 0;
    bool setTarget = false;
    Ref<PointCarmeraVec> bodyColor, bodyUp, currentCameraPoint;
    bool drag = false;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void LateUpdate() override;

    void Drag(float x, float y);
    void Show();
    void Hide();
    void SetTarget(int tranid);
    void ClearTarget();

    // Wraps past ±360, then holds the pitch limits.
    float ClampAngle(float angle) const;

private:
    void Init();
    void Place();
    bool initialised_ = false;
};

}  // namespace apex
