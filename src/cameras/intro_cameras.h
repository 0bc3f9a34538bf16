#pragma once
// The race scene's scripted cameras: the fly-over of the track before the countdown and the
// three start shots of the player's car during it.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/routine/routine.h"

namespace apex {

// One fly-over shot: from `startpos` to `endpos` in `timer` seconds.
struct CameraLookSceneAniTran {
    Ref<Transform> startpos;
    Ref<Transform> endpos;
    float timer = 2;
};
template <>
struct FieldTraits<CameraLookSceneAniTran> {
    static void Read(CameraLookSceneAniTran& v, const Json& j, ReadContext& ctx);
    static std::string Show(const CameraLookSceneAniTran& v);
    static void Copy(CameraLookSceneAniTran& d, const CameraLookSceneAniTran& s, const RemapContext& r);
    static const char* Name() { return "fly-over shot"; }
};

class CameraLookScene : public Component {
    APEX_COMPONENT(CameraLookScene)
public:
    Ref<Transform> cameraTran;
    std::vector<CameraLookSceneAniTran> clsat;
    CameraLookSceneAniTran current;  // the shot in use; timer 0 when none could be played

    void Fields(FieldVisitor& v) override {
        v("cameraTran", cameraTran);
        v("clsat", clsat);
    }
    // The fly-over: one shot picked at random, played once.
    Routine LookScene();
    // Shots whose two ends are both there.
    std::vector<const CameraLookSceneAniTran*> PlayableShots() const;
};

class CameraStartAni : public Component {
    APEX_COMPONENT(CameraStartAni)
public:
    Ref<GameObject> camera;
    Ref<Transform> pos0start, pos0end, pos1start, pos1end, pos2start, pos2end;
    std::vector<Ref<GameObject>> fonts;  // the countdown numbers 3, 2, 1
    Ref<GameObject> Go;                  // the start banner holder, shown after the last shot

    static constexpr float kShotLength = 2.f;

    void Fields(FieldVisitor& v) override {
        v("camera", camera);
        v("pos0start", pos0start);
        v("pos0end", pos0end);
        v("pos1start", pos1start);
        v("pos1end", pos1end);
        v("pos2start", pos2start);
        v("pos2end", pos2end);
        v("fonts", fonts);
        v("Go", Go);
    }
    void CameraAnimation();
    Routine StartAni();
    // Index of the shot in progress (0..2), 3 once the shots are over.
    int shot() const { return shot_; }

private:
    Routine Shot(Ref<Transform> from, Ref<Transform> to, int index);
    int shot_ = 0;
};

}  // namespace apex
