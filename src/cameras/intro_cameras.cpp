/*
 * Runs two scripted camera moves as routines that advance one step per frame, and reads the
 * fly-over shots from JSON. LookScene picks one shot that has both poses and moves the camera
 * along it. CameraAnimation starts StartAni, which awaits three shots in turn, then activates Go
 * and destroys its own object. Poses can vanish while a routine is suspended, so both loops test
 * them again on each pass and end early if one is gone.
 */
#include "cameras/intro_cameras.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

namespace apex {

void FieldTraits<CameraLookSceneAniTran>::Read(CameraLookSceneAniTran& v, const Json& j, ReadContext& ctx) {
    if (!jsonv::IsObject(j))
        throw FieldError("expected {\"startpos\": \"@path\", \"endpos\": \"@path\", \"timer\": s}, got " +
                         jsonv::Kind(j));
    // Set first, so that a shot without a "timer" member gets 2 seconds whatever v held before.
    v.timer = 2;
    jsonv::ForEachMember(j, [&](const std::string& k, const Json& val) {
        try {
            if (k == "startpos")
                FieldTraits<Ref<Transform>>::Read(v.startpos, val, ctx);
            else if (k == "endpos")
                FieldTraits<Ref<Transform>>::Read(v.endpos, val, ctx);
            else if (k == "timer") {
                FieldTraits<float>::Read(v.timer, val, ctx);
                // Written as a negated test so that NaN is refused too; timer <= 0 would let it
                // pass.
                if (!(v.timer > 0)) throw FieldError("expects a positive number of seconds");
            } else
                throw FieldError("unknown field");
        } catch (const FieldError& e) {
            // The member's name is put in front, so a bad time reads: "timer": expects a positive
            // number of seconds.
            throw FieldError("\"" + k + "\": " + e.what());
        }
    });
}

std::string FieldTraits<CameraLookSceneAniTran>::Show(const CameraLookSceneAniTran& v) {
    return "{startpos " + DescribeObject(v.startpos.get()) + ", endpos " + DescribeObject(v.endpos.get()) + ", timer " +
           ShowFloat(v.timer) + "}";
}

void FieldTraits<CameraLookSceneAniTran>::Copy(CameraLookSceneAniTran& d, const CameraLookSceneAniTran& s,
                                               const RemapContext& r) {
    FieldTraits<Ref<Transform>>::Copy(d.startpos, s.startpos, r);
    FieldTraits<Ref<Transform>>::Copy(d.endpos, s.endpos, r);
    d.timer = s.timer;
}

std::vector<const CameraLookSceneAniTran*> CameraLookScene::PlayableShots() const {
    std::vector<const CameraLookSceneAniTran*> out;
    // The result points into clsat and is valid only until that vector changes.
    for (const auto& s : clsat)
        if (s.startpos && s.endpos) out.push_back(&s);
    return out;
}

Routine CameraLookScene::LookScene() {
    auto shots = PlayableShots();
    if (shots.size() != clsat.size())
        Log::Warn("CameraLookScene \"", gameObject()->Path(), "\": ", clsat.size() - shots.size(),
                  " fly-over shot(s) without a start or end pose are skipped");
    Transform* cam = cameraTran.get();
    if (shots.empty() || !cam) {
        Log::Warn("CameraLookScene \"", gameObject()->Path(), "\": ", !cam ? "no fly-over camera" : "no fly-over shot",
                  "; the fly-over is skipped");
        current = {};
        current.timer = 0;
        co_return;
    }
    current = *shots[Random::Int(0, static_cast<int>(shots.size()) - 1)];
    // The routine keeps its own copy across the waits, so a later change to current or clsat does
    // not alter the running shot.
    const CameraLookSceneAniTran shot = current;
    float t = 0;
    cam->SetPosition(shot.startpos->position());
    while (t < shot.timer) {
        // Time is added before the pose is set, so the last step has k at 1 or just past it: with
        // timer 2, 1.99 + 0.02 gives 1.005.
        t += Time::deltaTime();
        if (!shot.startpos || !shot.endpos || !cameraTran) co_return;
        float k = t / shot.timer;
        cam->SetPositionAndRotation(Vector3::Slerp(shot.startpos->position(), shot.endpos->position(), k),
                                    Quaternion::Slerp(shot.startpos->rotation(), shot.endpos->rotation(), k));
        co_await NextFrame();
    }
}

void CameraStartAni::CameraAnimation() { StartRoutine(StartAni()); }

Routine CameraStartAni::Shot(Ref<Transform> from, Ref<Transform> to, int index) {
    shot_ = index;
    if (!from || !to || !camera) {
        Log::Warn("CameraStartAni \"", gameObject()->Path(), "\": start shot ", index,
                  camera ? " has no start or end pose" : " has no camera", "; the shot holds still");
        // A shot that cannot play still takes its full 2 seconds, so the shots after it and Go
        // keep their timing.
        co_await Seconds(kShotLength);
        co_return;
    }
    Transform* cam = camera->transform();
    float s = 0;
    while (s < kShotLength) {
        if (!from || !to) co_return;
        float k = s / kShotLength;
        cam->SetPositionAndRotation(Vector3::Lerp(from->position(), to->position(), k),
                                    Quaternion::Lerp(from->rotation(), to->rotation(), k));
        co_await NextFrame();
        // Time is added after the wait, so the first pose is exactly the start and k stays below 1
        // in the loop. The line after the loop is what lands the camera on the end pose.
        s += Time::deltaTime();
    }
    if (from && to) cam->SetPositionAndRotation(to->position(), to->rotation());
}

Routine CameraStartAni::StartAni() {
    co_await Shot(pos0start, pos0end, 0);
    co_await Shot(pos1start, pos1end, 1);
    co_await Shot(pos2start, pos2end, 2);
    shot_ = 3;
    if (GameObject* go = Go.get()) go->SetActive(true);
    // Comes last because it takes this component with it; shot_ and Go are settled by then.
    Destroy(gameObject());
}

}  // namespace apex
