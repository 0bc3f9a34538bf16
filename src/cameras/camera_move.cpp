/*
 * Plays a loop of camera shots under a full-screen fade image. Update moves the camera along the
 * current shot and, at its end, starts ChangeShot, which darkens the screen, steps to the next
 * shot and clears the screen again. `isChanging` links the two: while it is set, Update leaves the
 * camera alone.
 */
#include "cameras/camera_move.h"

#include "platform/core/math.h"
#include "platform/core/time.h"

namespace apex {

float CameraMove::Alpha() const {
    Image* img = mat.get();
    return img ? img->color.a : 0;
}

void CameraMove::SetAlpha(float a) {
    if (Image* img = mat.get()) {
        img->color.a = a;
        // The image object is switched off at alpha 0, so a finished fade leaves no active
        // overlay.
        img->gameObject()->SetActive(a > 0);
    }
}

void CameraMove::PlayCameraAni() {
    gameObject()->SetActive(true);
    isChanging = true;
    if (Image* img = mat.get()) img->color = Color(0, 0, 0, 1);
    SetAlpha(1);
    currentIndex = 0;
    _time = 0;
    StopAllRoutines();
    change_ = {};
    StartRoutine(FadeIn());
}

Routine CameraMove::FadeIn() {
    // Releases Update straight away, so the first shot is already moving while the black clears
    // over one second.
    isChanging = false;
    float elapsed = 0;
    while (elapsed < 1) {
        SetAlpha(Mathf::Lerp(1, 0, elapsed));
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    SetAlpha(0);
}

void CameraMove::Update() {
    if (points.empty() || isChanging) return;
    if (currentIndex < 0 || currentIndex >= static_cast<int>(points.size())) currentIndex = 0;
    CameraMovePosition* p = points[currentIndex].get();
    // Guards the division below. A missing shot or a speed of zero or less holds the camera still,
    // and the index does not advance.
    if (!p || p->t <= 0) return;
    const float a = 1 / p->t;
    // Time runs at `t` per second towards a goal of 1 / t. With t = 0.5 the goal is 2 and the shot
    // takes 4 seconds.
    _time += Time::deltaTime() * p->t;
    Transform* cam = currentCamera ? currentCamera.get() : transform();
    if (p->startPos && p->endPos) {
        const float f = _time / a;
        cam->SetPositionAndRotation(Vector3::Slerp(p->startPos->position(), p->endPos->position(), f),
                                    Quaternion::Slerp(p->startPos->rotation(), p->endPos->rotation(), f));
    }
    if (_time > a) {
        _time = 0;
        change_ = StartRoutine(ChangeShot());
    }
}

Routine CameraMove::ChangeShot() {
    isChanging = true;
    float elapsed = 0;
    while (elapsed < kChangeTime) {
        SetAlpha(Mathf::Lerp(0, 1, elapsed / kChangeTime));
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    SetAlpha(1);
    // The index wraps round, so a single shot simply repeats.
    currentIndex = (currentIndex + 1) % static_cast<int>(points.size());
    _time = 0;
    isChanging = false;
    // Gives Update a frame to put the camera on the new start pose while the screen is still
    // black.
    co_await NextFrame();
    elapsed = 0;
    while (elapsed < kChangeTime) {
        SetAlpha(Mathf::Lerp(1, 0, elapsed / kChangeTime));
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    SetAlpha(0);
}

void CameraMove::StopCameraAni(std::function<void()> action) {
    isChanging = false;
    // On an inactive object no fade is started and `action` runs before this method returns.
    if (!gameObject()->activeInHierarchy()) {
        if (action) action();
        return;
    }
    StopAllRoutines();
    StartRoutine(FadeOut(std::move(action)));
}

Routine CameraMove::FadeOut(std::function<void()> action) {
    float u = 0;
    while (u < 0.5f) {
        SetAlpha(u);
        co_await NextFrame();
        // Alpha rises by 2 per second and the loop ends at 0.5, so `action` runs after about a
        // quarter of a second, at half darkness.
        u += 2 * Time::deltaTime();
    }
    if (action) action();
}

}  // namespace apex
