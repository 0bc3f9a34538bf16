/*
 * Declares a component that callers reach through a static pointer, set on waking and cleared on
 * destruction, so the pointer is null outside that span.
 */
#pragma once
// Scene-wide runner of timed widget transitions. Each call starts its own routine and returns;
// transitions run on the scaled frame time, so they stand still while the game is paused.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/routine/routine.h"
#include "platform/ui/animation_curve.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex {

class UIAnimation : public Component {
    APEX_COMPONENT(UIAnimation)
public:
    static inline UIAnimation* Instance = nullptr;
    // Scale of the tip over its run, read at elapsed time divided by tipTime.
    AnimationCurve anic;
    float tipTime = 0.5f;
    // True while a tip plays. It is run-time state, so Fields leaves it out.
    bool showing = false;

    void Fields(FieldVisitor& v) override {
        v("anic", anic);
        v("tipTime", tipTime);
    }
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        // The comparison keeps an old instance, destroyed after a newer one woke, from clearing
        // the newer one's pointer.
        if (Instance == this) Instance = nullptr;
    }

    void ShowOrHideObject(GameObject* obj, float time, bool show);
    void TransFontNum(Text* txt, int from, int to, float time, float waitTime = 0);
    void TransFontSize(Text* txt, int from, int to, float time, bool hide = false);
    void TransfromPosition(RectTransform* rect, Vector3 from, Vector3 to, float time, float waitTime = 0);
    // `hide` has no default on purpose of overload choice: with one, a five-argument call would
    // match both versions and not compile.
    void TransfromPosition(RectTransform* rect, Vector3 from, Vector3 to, float time, float waitTime, bool hide);
    // Forwards to the version that neither shows nor hides the target.
    void TransPos(RectTransform* rect, Vector3 from, Vector3 to, float time, float waitTime) {
        TransfromPosition(rect, from, to, time, waitTime);
    }
    void TransfromColor(Image* img, Color from, Color to, float time, float waitTime = 0);
    void TransfromScale(RectTransform* rect, Vector3 from, Vector3 to, float time, float waitTime = 0);
    void TransfromRatote(Transform* t, Vector3 from, Vector3 to, float time, float waitTime = 0);
    void TipViewAni(RectTransform* rect);

private:
    Routine TipRoutine(Ref<RectTransform> rect);
};

}  // namespace apex
