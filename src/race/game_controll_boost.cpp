// The player's two boosts (the drift-filled gauge and the stored nitro charges) and the
// opponents' timed bursts.
#include <algorithm>

#include "audio/sound_manager.h"
#include "cameras/car_camera.h"
#include "core/player_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/post_effects.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/ai_car_controller.h"
#include "race/game_controll.h"
#include "race/race_hud.h"
#include "settings/set_manager.h"

namespace apex {
namespace {
// An empty list returns before the draw, because size minus one would be -1 and the index would
// leave the vector.
void Voice(const std::vector<std::string>& lines) {
    if (lines.empty() || !SoundManager::Instance) return;
    SoundManager::Instance->PlayAudioUninterrupted(
        lines[static_cast<size_t>(Random::Int(0, static_cast<int>(lines.size()) - 1))], true);
}
void Sound(const std::string& name) {
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio(name);
}
AudioSource* Source(const Ref<GameObject>& g) { return g ? g->GetComponent<AudioSource>() : nullptr; }
// The chase view widens towards `fov` while a boost runs and back to 60 without one.
void EaseBoostFov(float fov, float dt) {
    // Each call closes 5 * dt of the remaining gap, so the view moves fast at first and then
    // settles: with dt 0.02, going from 60 towards 75 gives 61.5 after one step.
    if (CarCamera* cam = CarCamera::Instance) cam->maximumFOV = Mathf::Lerp(cam->maximumFOV, fov, 5 * dt);
}
// A boost starts: the blur (when the setting allows it) and the widest view sooner.
void StartBoostCamera(RadialBlur* blur) {
    if (blur && !blur->enabled() && SetManager::Instance && SetManager::Instance->set && SetManager::Instance->set->Blur())
        blur->SetEnabled(true);
    if (CarCamera* cam = CarCamera::Instance) cam->speedf = 100;
}
void StartBoostEffects(VehicleController* vc) {
    if (AudioSource* s = Source(vc->NOSSound)) {
        // The volume is read again at each boost start, so a changed sound setting takes effect
        // from the next boost.
        if (SetManager::Instance && SetManager::Instance->set) s->SetVolume(SetManager::Instance->set->SoundVolume());
        s->Play();
    }
}
}  // namespace

void GameControll::BtnNOSFULL_Set() {
    if (RaceButtonsHud* b = RaceButtonsHud::Instance) {
        // The gauge has to pass 5, the level below which UseNosInGame refuses to start.
        if (fullTime > 5) b->ActiveBtnNos();
        else b->ActiveBntFull();
    }
}

void GameControll::AddFull(int ft) {
    // Without a player car the cap is 0, which also skips the division for the HUD fill. With a
    // cap of 10, adding 5 to a gauge of 8 stops at 10.
    const float cap = playerCarControll ? playerCarControll->initialFuel : 0.f;
    fullTime = std::min(fullTime + static_cast<float>(ft), cap);
    if (RaceInfoHud* h = RaceInfoHud::Instance; h && cap > 0) h->SetFuelFill(fullTime / cap);
    BtnNOSFULL_Set();
}

// Steps the boost state once per GameMgr::GameUpdate. With no boost running it only eases the view
// back and fills the gauge from drifting; otherwise it drains whichever boost is active and, in
// the same call that exhausts it, undoes everything the two start methods changed.
void GameControll::PlayerUseFull() {
    VehicleController* vc = playerCarControll;
    if (!vc) return;
    const float dt = Time::deltaTime();
    const float cap = vc->initialFuel;
    RaceInfoHud* hud = RaceInfoHud::Instance;
    CarCamera* cam = CarCamera::Instance;
    if (!useFull) {
        EaseBoostFov(60, dt);
        if (vc->driftingNow && fullTime < cap) {
            // Drifting earns 3 units a second, so an empty gauge needs about 1.7 seconds to pass
            // 5. The early return below means drifting earns nothing during a boost.
            fullTime += 3.f * dt;
            if (hud && cap > 0) hud->SetFuelFill(fullTime / cap);
            BtnNOSFULL_Set();
        }
        return;
    }
    // A pitch jitter that grows with speed and with the boost kind, on the chase view only.
    if (cam && cam->cam && cam->cameraMode == CameraMode::TPS && vc->CurrentSpeed > 100) {
        WheelCollider* rl = vc->RearLeftWheelCollider.get();
        if (rl && rl->isGrounded) {
            // The ramp reaches full strength after half a second. The range is 0.3 for the gauge
            // boost and 0.6 for a charge, so a charge at t = 0.5 jitters within 0.3 either way
            // before the speed scaling.
            t = Mathf::Clamp01(t + 2 * dt);
            const float k = 0.3f * static_cast<float>(decliningrate);
            temp2.x = Random::Float(-k, k) * t;
            cam->cam->transform()->SetLocalEulerAngles(temp2 * (vc->CurrentSpeed / std::max(1.f, vc->maxspeed)));
        }
    }
    EaseBoostFov(cameraMaxFov, dt);
    if (usefulltime) {
        // UseNosInGame sets the rate to 1, so a gauge of 6 lasts 6 seconds.
        fullTime -= static_cast<float>(decliningrate) * dt;
        if (hud && cap > 0) hud->SetFuelFill(std::max(0.f, fullTime) / cap);
        if (fullTime <= 0) {
            usefulltime = false;
            BtnNOSFULL_Set();
        }
    } else if (usenostime) {
        nosTime -= dt;
        // 0.125 is one eighth, matching the 8 seconds UseFullInGame grants: 4 seconds left shows
        // half a bar.
        if (hud) hud->SetNosTimeFill(std::max(0.f, nosTime) * 0.125f);
        if (nosTime <= 0) {
            usenostime = false;
            if (hud && PlayerManager::Instance && PlayerManager::Instance->Nos() > 0) hud->SetNosTimeFill(1);
        }
    }
    // The limits are set back to the car's initial values rather than reduced by the boost's
    // amounts, so repeated boosts can't accumulate. Clearing decliningrate is what lets
    // UseNosInGame start again.
    if (!usenostime && !usefulltime) {
        useFull = false;
        t = 0;
        decliningrate = 0;
        vc->maxspeed = vc->initialMaxSpeed;
        vc->engineTorque = vc->initialEngineTorque;
        vc->maxEngineRPM = vc->initialMaxEngingeRPM;
        if (vc->Flame1) vc->Flame1->SetActive(false);
        if (vc->Flame2) vc->Flame2->SetActive(false);
        if (AudioSource* s = Source(vc->NOSSound)) s->Stop();
        if (RadialBlur* blur = fbp.get()) blur->SetEnabled(false);
        if (cam) {
            cam->speedf = 150;
            if (cam->cam) cam->cam->transform()->SetLocalRotation(Quaternion::identity());  // no jitter left over
        }
    }
}

// Starts the boost paid from the gauge. It needs at least 5 units, and a non-zero decliningrate
// means a boost is already running, so the two kinds never overlap.
void GameControll::UseNosInGame() {
    VehicleController* vc = playerCarControll;
    if (!vc || !start || fullTime < 5 || decliningrate != 0) return;
    if (Random::Int(0, 9) > 2) Voice(small_NosMusicName);
    usefulltime = true;
    useFull = true;
    StartBoostEffects(vc);
    if (vc->Flame1) vc->Flame1->SetActive(true);
    decliningrate = 1;
    vc->maxspeed += 20;
    vc->maxEngineRPM += 1000;
    vc->engineTorque += 3000;
    cameraMaxFov = 75;
    StartBoostCamera(fbp.get());
    Sound("smallnos");
}

// Starts the boost paid from a stored charge. The charge count is tested before useFull, so a
// press with none left reaches onNeedNos even while a boost is running.
void GameControll::UseFullInGame() {
    VehicleController* vc = playerCarControll;
    PlayerManager* pm = PlayerManager::Instance;
    if (!vc || !start) return;
    if (!pm || pm->Nos() <= 0) {
        Sound("wrong");
        if (onNeedNos) onNeedNos();
        return;
    }
    if (useFull) return;
    if (Random::Int(0, 9) > 2) Voice(big_NosMusicName);
    usenostime = true;
    useFull = true;
    StartBoostEffects(vc);
    pm->GetNos(1);
    nosTime = 8;
    // The charge runs down by nosTime, not by this rate; here the value doubles the camera jitter
    // and blocks UseNosInGame.
    decliningrate = 2;
    useNosNum += 1;
    if (vc->Flame2) vc->Flame2->SetActive(true);
    if (RaceInfoHud* h = RaceInfoHud::Instance) h->SetNosTexts(std::string("X").append(std::to_string(pm->Nos())));
    vc->maxspeed += 20;
    vc->maxEngineRPM += 1000;
    vc->engineTorque += 3000;
    cameraMaxFov = 90;
    StartBoostCamera(fbp.get());
    Sound("bignos");
}

// The timer starts at 6, so the first round of draws comes after about 2 seconds and later ones
// about every 8.
void GameControll::AiNos() {
    tempFulltime += Time::deltaTime();
    if (tempFulltime <= 8) return;
    tempFulltime = 0;
    for (AICarController* c : activeCars) {
        if (c == playerAICarControll) continue;
        float chance = 0;
        // Only the opponents ranked 6, 2 and 1 may burst, each with its own chance. At 75, draws
        // from 0 to 74 succeed.
        if (c->rank == 6) chance = probability0;
        else if (c->rank == 2) chance = probability1;
        else if (c->rank == 1) chance = probability2;
        else continue;
        if (chance > static_cast<float>(Random::Int(0, 99))) c->UseFull();
    }
}

}  // namespace apex
