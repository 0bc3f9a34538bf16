/*
 * Orbits a camera round a target from a yaw and a pitch angle. Drags and the idle drift change
 * those angles, the rotation eases towards them, and Place derives the position from the rotation,
 * so the target keeps its place in the view. A preset chosen with SetTarget takes over in
 * LateUpdate until ClearTarget; the orbit angles stay untouched meanwhile, so the camera then
 * eases back to them.
 */
#include "cameras/camera_rotate.h"

#include <algorithm>

#include "platform/core/time.h"

namespace apex {

void CameraRotate::Fields(FieldVisitor& v) {
    v("targetObject", targetObject);
    v("averageDistance", averageDistance);
    v("xSpeed", xSpeed);
    v("ySpeed", ySpeed);
    v("yMinLimit", yMinLimit);
    v("yMaxLimit", yMaxLimit);
    v("zoomDampening", zoomDampening);
    v("rotateOnOff", rotateOnOff);
    v("xDeg", xDeg);
    v("yDeg", yDeg);
    v("offsetX", offsetX);
    v("offsetY", offsetY);
    v("bodyColor", bodyColor);
    v("bodyUp", bodyUp);
}

void CameraRotate::OnEnable() {
    if (!initialised_) Init();
}

void CameraRotate::Init() {
    initialised_ = true;
    Transform* t = transform();
    // Without a target, one is made `averageDistance` straight ahead, so the orbit starts round
    // the point the camera already faces.
    if (!targetObject) {
        GameObject* go = GameObject::Create("Cam Target");
        go->transform()->SetPosition(t->position() + t->forward() * averageDistance);
        targetObject = go->transform();
    }
    currentDistance = averageDistance;
    rotation = currentRotation = desiredRotation = t->rotation();
    xDeg = Vector3::Angle(Vector3::right(), t->right());
    yDeg = Vector3::Angle(Vector3::up(), t->up());
    Place();
}

float CameraRotate::ClampAngle(float angle) const {
    // One turn is taken off at most, then the limits apply: with the default limits 365 becomes 5
    // and 85 becomes 80.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
}

void CameraRotate::Place() {
    Transform* target = targetObject.get();
    if (!target) return;
    // With no rotation, distance 5, offsetY 1 and the target at the origin, the camera sits at (0,
    // -1, -5).
    position = target->position() - (rotation * Vector3::forward() * currentDistance + Vector3::up() * offsetY) +
               rotation * Vector3::left() * offsetX;
    transform()->SetPositionAndRotation(position, rotation);
}

void CameraRotate::Drag(float x, float y) {
    if (setTarget) return;
    // At the default speed a drag of 10 units turns the goal by 200 * 10 * 0.002 = 4 degrees.
    xDeg += xSpeed * x * 0.002f;
    yDeg -= ySpeed * y * 0.002f;
    yDeg = ClampAngle(yDeg);
    desiredRotation = Quaternion::Euler(yDeg, xDeg, 0);
    // Each call covers a share of the remaining turn, a tenth at the default dampening of 5.
    rotation = currentRotation = Quaternion::Lerp(transform()->rotation(), desiredRotation, zoomDampening * 0.02f);
    idleTimer = 0;
    idleSmooth = 0;
    Place();
}

void CameraRotate::LateUpdate() {
    // Covers a first LateUpdate that comes before OnEnable has set things up; the flag keeps Init
    // to one run.
    if (!initialised_) Init();
    const float dt = Time::deltaTime();
    if (setTarget) {
        PointCarmeraVec* p = currentCameraPoint.get();
        Transform* target = targetObject.get();
        if (!p || !target) return;
        Transform* body = p->bodyTemp.get();
        // A preset without a `bodyTemp` keeps the present rotation and changes only the distance
        // and offset.
        const Quaternion want = body ? body->rotation() : transform()->rotation();
        rotation = currentRotation = Quaternion::Lerp(transform()->rotation(), want, 5 * dt);
        position = target->position() - (rotation * Vector3::forward() * p->distancel + p->offsetVector);
        transform()->SetPositionAndRotation(position, rotation);
        return;
    }
    // While `drag` is set the camera moves through Drag alone and the idle time stands still.
    if (drag) return;
    idleTimer += dt;
    if (idleTimer > rotateOnOff && rotateOnOff > 0) {
        // The drift starts gently, growing by 0.0001 in the first frame, and is capped at 1, which
        // is 0.04 degrees per frame at the default xSpeed. A `rotateOnOff` of zero or less turns
        // it off.
        idleSmooth = std::min(1.f, idleSmooth + (idleSmooth + 0.02f) * 0.005f);
        xDeg += idleSmooth * xSpeed * 0.0002f;
    }
    yDeg = ClampAngle(yDeg);
    desiredRotation = Quaternion::Euler(yDeg, xDeg, 0);
    rotation = currentRotation = Quaternion::Lerp(transform()->rotation(), desiredRotation, zoomDampening * 0.04f);
    Place();
}

void CameraRotate::Show() { gameObject()->SetActive(true); }
void CameraRotate::Hide() { gameObject()->SetActive(false); }

void CameraRotate::SetTarget(int tranid) {
    setTarget = true;
    // 1 picks the upgrade viewpoint and any other id the paint one. If the chosen one is empty,
    // LateUpdate holds the camera still.
    currentCameraPoint = tranid == 1 ? bodyUp : bodyColor;
}

void CameraRotate::ClearTarget() {
    currentCameraPoint.Reset();
    setTarget = false;
}

}  // namespace apex
