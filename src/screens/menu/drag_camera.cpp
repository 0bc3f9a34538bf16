/*
 * Counts idle time to switch between the orbit camera and the fly-through, and separately turns an
 * object about a centre. Passing kIdleSeconds starts the tour; a press ends it, but the orbit
 * camera returns only in the callback handed to StopCameraAni.
 */
#include "screens/menu/drag_camera.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "screens/menu/cars_view.h"

namespace apex {

void DragCamera::Update() {
    if (!canWander) return;
    CameraRotate* orbit = cr.get();
    // A held drag freezes the count rather than clearing it; press and release do the clearing.
    if (!orbit || !orbit->drag) time += Time::deltaTime();
    if (!wander && time > kIdleSeconds) CameraWander();
}

void DragCamera::CameraWander() {
    wander = true;
    if (CameraRotate* orbit = cr.get()) orbit->Hide();
    if (CameraMove* tour = cm.get()) tour->PlayCameraAni();
    if (CarsView* cv = CarsView::Instance) cv->EnterCameraWander();
}

void DragCamera::OutCameraWander() {
    // The flag drops at the first press, so another press during the fade-out stops here and does
    // not request a second stop.
    if (!wander) return;
    wander = false;
    time = 0;  // else the count, still past 8 s, restarts the tour during its fade-out
    Ref<DragCamera> self(this);
    auto back = [self] {
        DragCamera* d = self.get();
        if (!d) return;
        if (CameraRotate* orbit = d->cr.get()) orbit->Show();
        if (CameraMove* tour = d->cm.get()) tour->gameObject()->SetActive(false);
        // Time went on counting during the fade-out, so it is cleared again to give the full 8 s.
        d->time = 0;
        if (CarsView* cv = CarsView::Instance) cv->ExitCameraWander();
    };
    if (CameraMove* tour = cm.get())
        tour->StopCameraAni(back);
    else
        back();
}

void DragCamera::OnPointerDown(const PointerEventData& e) {
    lastPos = e.position;
    if (CameraRotate* orbit = cr.get()) orbit->drag = true;
    time = 0;
    OutCameraWander();
}

void DragCamera::OnDrag(const PointerEventData& e) {
    const Vector2 d = e.position - lastPos;
    if (CameraRotate* orbit = cr.get()) orbit->Drag(d.x, d.y);
    lastPos = e.position;
}

void DragCamera::OnPointerUp(const PointerEventData&) {
    if (CameraRotate* orbit = cr.get()) orbit->drag = false;
    time = 0;
}

std::optional<Vector2> DragCamera::PressPoint() const { return ui::ScreenCentre(*gameObject()); }

void CarContainerRotate::Update() {
    const float dt = Time::deltaTime();
    if (Input::touchCount() == 1) {
        const Touch t = Input::GetTouch(0);
        if (t.phase == TouchPhase::Moved && t.deltaPosition.x != 0) {
            // x is the angle turned per Update. At speed 5 a 10-unit swipe clamps to 2, giving a
            // target of 2 * 5 * 2 = 20; the idle target below is 0.1.
            const float target = std::clamp(t.deltaPosition.x, -2.f, 2.f) * cameraRotateSpeed * 2;
            x += (target - x) * std::clamp(dt * 3, 0.f, 1.f);
        }
    } else {
        x += (cameraRotateSpeed * 0.02f - x) * std::clamp(dt * 3, 0.f, 1.f);
    }
    const Vector3 centre = vehicleRoot ? vehicleRoot->position() : transform()->position();
    Transform* t = transform();
    const Quaternion turn = Quaternion::AngleAxis(x, Vector3::up());
    // Offset and rotation get the same turn, so the object circles the centre rigidly; without a
    // vehicleRoot the offset is zero and it spins in place.
    t->SetPositionAndRotation(centre + turn * (t->position() - centre), turn * t->rotation());
}

}  // namespace apex
