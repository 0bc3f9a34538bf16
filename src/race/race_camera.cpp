/*
 * Keeps the race view on the player's car. LateUpdate calls Place with a share of the remaining
 * way that depends on frame time, while SetStartCameraPos passes 1 to jump there at once. Both
 * move the object that View finds and remembers.
 */
#include "race/race_camera.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"

namespace apex {

void RaceFollowCamera::Fields(FieldVisitor& v) {
    v("distance", distance);
    v("height", height);
    v("lookAhead", lookAhead);
    v("stiffness", stiffness);
    v("cameraMode", cameraMode);
}

void RaceFollowCamera::Awake() { Instance = this; }
void RaceFollowCamera::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// A preset view wins, then this object's own camera, then the first tagged one in the scene.
GameObject* RaceFollowCamera::View() {
    if (view) return view.get();
    if (GetComponent<Camera>()) return view = gameObject(), gameObject();
    if (Scene* s = gameObject()->scene())
        for (auto& r : s->roots())
            r->ForEachInTree([&](GameObject* g) {
                if (!view && g->tag == "MainCamera" && g->GetComponent<Camera>()) view = g;
            });
    return view.get();
}

void RaceFollowCamera::SetCameraEnabled(bool on) {
    if (GameObject* v = View())
        if (auto* cam = v->GetComponent<Camera>()) cam->SetEnabled(on);
}

void RaceFollowCamera::SetStartCameraPos() { Place(1.f); }

void RaceFollowCamera::LateUpdate() {
    if (!following_ || !playerCar) return;
    // The exponential makes the chase independent of frame rate: at stiffness 6, one step of 1/30
    // s covers about 18%, as do two of 1/60 s.
    Place(1.f - std::exp(-stiffness * Time::deltaTime()));
}

void RaceFollowCamera::Place(float blend) {
    Transform* car = playerCar.get();
    GameObject* v = View();
    if (!car || !v) return;
    Transform* t = v->transform();
    Vector3 fwd = Vector3::ProjectOnPlane(car->forward(), Vector3::up());
    // A car pointing straight up or down has no usable flat direction, so world forward stands in.
    fwd = fwd.magnitude() > 0.01f ? fwd.normalized() : Vector3::forward();
    Vector3 pos, look;
    if (cameraMode == 1) {
        pos = car->position() + Vector3::up() * 1.25f + fwd * 0.6f;
        look = pos + fwd * 20.f;
        // The bonnet view must not lag behind the car.
        blend = 1.f;
    } else {
        pos = car->position() - fwd * distance + Vector3::up() * height;
        look = car->position() + fwd * lookAhead + Vector3::up() * 1.f;
    }
    const Vector3 p = Vector3::Lerp(t->position(), pos, blend);
    t->SetPositionAndRotation(p, Quaternion::LookRotation((look - p).normalized(), Vector3::up()));
}

}  // namespace apex
