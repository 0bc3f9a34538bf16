#pragma once
// The drag area over the garage's car: drags orbit the camera, and after 8 s untouched the
// fly-through takes over until the next touch. Also the optional turntable spinner.
#include "cameras/camera_move.h"
#include "cameras/camera_rotate.h"
#include "platform/core/component.h"
#include "platform/core/events.h"
#include "platform/core/registry.h"

namespace apex {

class DragCamera : public Component, public IPointerHandler {
    APEX_COMPONENT(DragCamera)
public:
    static constexpr float kIdleSeconds = 8;

    Ref<CameraRotate> cr;
    Ref<CameraMove> cm;
    bool canWander = false;
    Vector2 lastPos;
    float time = 0;
    bool wander = false;

    void Fields(FieldVisitor& v) override {
        v("cr", cr);
        v("cm", cm);
        v("canWander", canWander);
    }
    // Reading tells whether the tour runs; setting allows or blocks it and restarts the count.
    bool CanWander() const { return wander; }
    void CanWander(bool on) {
        canWander = on;
        time = 0;
    }
    void Update() override;
    void CameraWander();
    void OutCameraWander();

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    std::optional<Vector2> PressPoint() const override;
};

class CarContainerRotate : public Component {
    APEX_COMPONENT(CarContainerRotate)
public:
    Ref<Transform> vehicleRoot;
    float cameraRotateSpeed = 5;
    float x = 0;
    float y = 0;
    void Fields(FieldVisitor& v) override {
        v("vehicleRoot", vehicleRoot);
        v("cameraRotateSpeed", cameraRotateSpeed);
    }
    void Update() override;
};

}  // namespace apex
