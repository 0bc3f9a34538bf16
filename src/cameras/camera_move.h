#pragma once
// The garage's idle fly-through: shot after shot between authored start and end poses, with a
// fade to black hiding each cut.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/routine/routine.h"
#include "platform/ui/image.h"

namespace apex {

// One shot from `startPos` to `endPos`; `t` is its speed: it lasts 1 / t² seconds.
class CameraMovePosition : public Component {
    APEX_COMPONENT(CameraMovePosition)
public:
    Ref<Transform> startPos, endPos;
    float t = 1;
    void Fields(FieldVisitor& v) override {
        v("startPos", startPos);
        v("endPos", endPos);
        v("t", t);
    }
};

class CameraMove : public Component {
    APEX_COMPONENT(CameraMove)
public:
    std::vector<Ref<CameraMovePosition>> points;
    int currentIndex = 0;
    float _time = 0;
    Ref<Image> mat;  // the full-screen fade; its alpha is the fade
    Ref<Transform> currentCamera;
    bool isChanging = false;

    static constexpr float kChangeTime = 0.5f;

    void Fields(FieldVisitor& v) override {
        v("points", points);
        v("mat", mat);
        v("currentCamera", currentCamera);
    }
    void Update() override;
    void OnDisable() override { SetAlpha(0); }

    void PlayCameraAni();
    void StopCameraAni(std::function<void()> action);

    float Alpha() const;

private:
    void SetAlpha(float a);
    Routine FadeIn();
    Routine ChangeShot();
    Routine FadeOut(std::function<void()> action);
    RoutineHandle change_;
};

}  // namespace apex
