/*
 * Runs a tutorial race as a chain of lessons held together by one step value and the global time
 * scale. The layout choice starts a routine that waits, freezes the race and opens the steering
 * lesson; callbacks installed on the track triggers open the brake, drift and nitro ones. Every
 * frame Update renews the freeze, moves the hands, lets keyboard or controller input pass a lesson
 * and runs the pending tilt check in guideAction. Closing a lesson has to undo the freeze as well
 * as change the step, because Update keeps stopping time for as long as frozen_ is set.
 */
#include "screens/race/guide_view.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"
#include "race/input_system.h"
#include "race/track_hazards.h"
#include "screens/race/game_view.h"
#include "settings/set_manager.h"
#include "ui/text_luanger_manager.h"
#include "ui/time_wj.h"

namespace apex {
namespace {
// Compared with the absolute value, so either direction counts; exactly 0.05 does not.
constexpr float kSteerHeld = 0.05f;  // steering input that counts as steering
// The sum in t must exceed this, and only steered frames add to it: three steered frames of 0.2 s
// give 0.2, 0.4, 0.6, and the third passes.
constexpr float kHoldFor = 0.5f;     // real seconds the asked tilt must be held

// Takes null so that callers can pass an unassigned reference straight from get().
void SetActive(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
// Without an input system or car the result is 0, which the tilt checks read as not steering, so a
// lesson goes on waiting.
float SteerInput() {
    InputSystem* in = InputSystem::Instance;
    return in && in->carController ? in->carController->steerInput : 0.f;
}
}  // namespace

const char* GuideView::StepName(Step s) {
    switch (s) {
        case Step::None:
            return "none";
        case Step::Choose:
            return "choose";
        case Step::Steer:
            return "steer";
        case Step::Brake:
            return "brake";
        case Step::Drift:
            return "drift";
        case Step::Nitro:
            return "nitro";
        case Step::NitroAgain:
            return "nitro-again";
    }
    // The switch has no default, which lets a compiler warn about a newly added step; only a value
    // outside the enumerators gets here.
    return "none";
}

// Only the references to scene objects are visited. The lesson state, such as step, t and isSet,
// starts from the defaults in the class.
void GuideView::Fields(FieldVisitor& v) {
    PanelBase::Fields(v);
    v("btnG", btnG);
    v("btnA", btnA);
    v("imgSelectControll", imgSelectControll);
    v("imgHandRight", imgHandRight);
    v("imgHandLeft", imgHandLeft);
    v("txtDes", txtDes);
    v("imgTilt", imgTilt);
}

void GuideView::OnCreate() {
    PanelBase::OnCreate();
    Scene* s = gameObject()->scene();
    // The early return comes before any callback is installed, so a guide in another scene never
    // becomes RaceGuideHud::Instance and OnDestroy has nothing of its own to clear.
    if (!s || s->name() != "Guide") {
        // Only the tutorial scene is guided.
        if (GameObject* r = UIRoot.get()) Destroy(r);
        SetEnabled(false);
        return;
    }
    RegisterBtn(btnG, RegisterNull([this] { OnBtnGClick(); }));
    RegisterBtn(btnA, RegisterNull([this] { OnBtnAClick(); }));
    // From here on static callbacks hold a bare this. OnDestroy must clear each of them, so a
    // callback added here needs a matching line there.
    RaceGuideHud::Instance = this;
    TriggerBrake::onHint = [this] { ShowHintForBtnBrake(); };
    TriggerDift::onHint = [this] { ShowHintForDift(); };
    // A press is passed on only while a nitro prompt is up; during any other step it is dropped.
    GC_Guide::onFullPressed = [this] {
        if (step != Step::Nitro && step != Step::NitroAgain) return;
        if (GameView* hud = Hud()) hud->OnDownOnlyInGuideScene(nullptr);
    };
    TriggerFull::onHint = [this] {
        if (GameView* hud = Hud()) hud->InitFullGuideScene();
        ShowHintForBtnFull();
    };
}

void GuideView::OnDestroy() {
    // Only the guide that installed the callbacks may clear them. One that stopped early in
    // OnCreate, or was replaced by a newer guide, must leave the current owner's alone.
    if (RaceGuideHud::Instance == this) {
        RaceGuideHud::Instance = nullptr;
        TriggerBrake::onHint = nullptr;
        TriggerDift::onHint = nullptr;
        TriggerFull::onHint = nullptr;
        GC_Guide::onFullPressed = nullptr;
    }
    // Leaving mid-lesson (the pause screen's exit) must not carry the freeze into the garage.
    if (frozen_) Time::SetTimeScale(1);
    PanelBase::OnDestroy();
}

GameView* GuideView::Hud() const { return PanelBase<GameView>::Instance; }

bool GuideView::TiltActive() { return InputSystem::Instance && InputSystem::Instance->accelInput; }
bool GuideView::ArrowsActive() { return InputSystem::Instance && InputSystem::Instance->arrowInput; }

// The flag is what makes the stop last: Update compares it with the time scale and sets 0 again if
// something else restarted time.
void GuideView::Freeze() {
    frozen_ = true;
    Time::SetTimeScale(0);
}

// Restoring the time scale alone would not be enough, since with frozen_ still set the next Update
// would stop the race again.
void GuideView::Run() {
    frozen_ = false;
    Time::SetTimeScale(1);
}

// The freeze is renewed before the checks, so a lesson that ends in this frame has the last word
// on the time scale.
void GuideView::Update() {
    // A prompt keeps the race still even after the pause screen let it run again.
    if (frozen_ && Time::timeScale() != 0) Time::SetTimeScale(0);
    Animate();
    CheckDevices();
    if (guideAction) {
        auto action = guideAction;  // the check may clear itself
        action();
    }
}

// The hands bob towards their button in real time, so they move while the race is frozen.
void GuideView::Animate() {
    bob_ += Time::unscaledDeltaTime();
    // The sine is mapped to 0..1, so the finger moves between 0 and 18 units and never below its
    // base: at bob_ = 0 it is at 9. One bob takes a little over a second.
    const float lift = 18.f * (0.5f + 0.5f * std::sin(bob_ * 6.f));
    if (GameObject* tilt = imgTilt.get(); tilt && tilt->activeInHierarchy())
        tilt->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 25.f * std::sin(bob_ * 3.f)));
    for (Image* hand : {imgHandRight.get(), imgHandLeft.get()}) {
        if (!hand || !hand->gameObject()->activeSelf()) continue;
        if (GameObject* finger = hand->gameObject()->Find("Finger")) {
            if (auto* rt = finger->GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vector2(0, lift));
        }
        if (GameObject* ring = hand->gameObject()->Find("Ring")) {
            // The ring restarts each second, growing from 0.6 to 1.6 while it fades from 0.9 to 0.
            // At bob_ = 2.25, k is 0.25, the scale 0.85 and the alpha 0.675.
            const float k = std::fmod(bob_, 1.f);
            if (auto* rt = ring->GetComponent<RectTransform>()) rt->SetLocalScale(Vector3(0.6f + k, 0.6f + k, 1));
            if (auto* img = ring->GetComponent<Image>()) img->color.a = 0.9f * (1.f - k);
        }
    }
}

// On the desktop the keyboard and a game controller steer and brake too: they pass a lesson the
// way its button would. (Their tilt, in the tilt layout, reaches the tilt checks directly.)
void GuideView::CheckDevices() {
    InputSystem* in = InputSystem::Instance;
    GameView* hud = Hud();
    if (!in || !hud) return;
    const bool arrows = ArrowsActive();
    Button* brake = arrows ? hud->btnBrakeA1.get() : hud->btnBrakeG.get();
    switch (step) {
        case Step::Steer:
            // Only the arrow layout needs this; in the tilt layout CheckInputSteer reads the
            // steering itself. The button handed over is the one on the side the device steers to.
            if (arrows && in->DeviceSteers()) {
                Button* b = in->DeviceLeft() ? hud->btnSteerLeft.get() : hud->btnSteerRight.get();
                if (b) hud->BtnSteerInGuideSceneFrist(b->gameObject(), true);
            }
            break;
        case Step::Brake:
            if (in->DeviceBrakes() && brake) hud->BtnBrakeInGuideSceneFrist(brake->gameObject(), true);
            break;
        case Step::Drift: {
            // With arrows the device must steer left, the side the prompt points at. With tilt,
            // canDift has to be up already, which CheckInputSteerDift sees to once the tilt is
            // large enough.
            const bool steering = arrows ? in->DeviceLeft() : hud->canDift;
            if (!steering || !in->DeviceBrakes() || !brake) break;
            // Raised before the brake handler runs, so the drift is already permitted when the
            // press arrives.
            hud->SetCanDift(true);
            hud->BtnBrakeInGuideSceneSecond(brake->gameObject(), true);
            break;
        }
        default:
            break;
    }
}

// The race stays frozen here until one of the two layout buttons is taken; both handlers check for
// Step::Choose.
void GuideView::ShowSelectControll() {
    Show();
    SetActive(imgSelectControll.get(), true);
    HidePrompt();
    SetImgHandRight(false, nullptr);
    SetImgHandLeft(false, nullptr);
    step = Step::Choose;
    Freeze();
}

void GuideView::OnBtnGClick() {
    // The first choice moves the step on, so a second tap, or one on the other button, cannot
    // start a second steering routine.
    if (step != Step::Choose) return;
    // Type 0 is tilt and 1 is arrows. The setting, the game manager and the input system each get
    // the number, and the three have to agree.
    if (SetManager* sm = SetManager::Instance) sm->ControlType(0);
    if (GameMgr::Instance) GameMgr::Instance->inputControll = 0;
    if (InputSystem* in = InputSystem::Instance) in->SwitchController(0);
    SetActive(imgSelectControll.get(), false);
    step = Step::None;
    // Only the flag is dropped here. With a HUD the time scale is left to ShowPanel; without one
    // Run restores it.
    frozen_ = false;
    if (GameView* hud = Hud())
        hud->ShowPanel();
    else
        Run();
    StartRoutine(SteerByTilt());
}

void GuideView::OnBtnAClick() {
    if (step != Step::Choose) return;
    if (SetManager* sm = SetManager::Instance) sm->ControlType(1);
    if (GameMgr::Instance) GameMgr::Instance->inputControll = 1;
    if (InputSystem* in = InputSystem::Instance) in->SwitchController(1);
    SetActive(imgSelectControll.get(), false);
    step = Step::None;
    frozen_ = false;
    if (GameView* hud = Hud())
        hud->ShowPanel();
    else
        Run();
    StartRoutine(SteerByArrows());
}

Routine GuideView::SteerByTilt() {
    ForbiddenBtn();
    co_await Seconds(2.f);
    Freeze();
    ShowMessage(TextLuangerManager::GetStringById(kTextSteerTilt));
    // Must follow ShowMessage, which switches the phone picture off each time.
    ShowTilt(true);
    step = Step::Steer;
    // The drift check uses the same counter, so it starts from zero before the check is installed.
    t = 0;
    guideAction = [this] { CheckInputSteer(); };
}

// Unlike the tilt version this sets no guideAction: the lesson waits for a press on the steering
// buttons, through the events added at the end, or for CheckDevices.
Routine GuideView::SteerByArrows() {
    ForbiddenBtn();
    co_await Seconds(2.f);
    Freeze();
    ShowMessage(TextLuangerManager::GetStringById(kTextSteerArrows));
    step = Step::Steer;
    GameView* hud = Hud();
    if (!hud) co_return;
    SetImgHandRight(true, hud->btnSteerRight ? hud->btnSteerRight->transform() : nullptr);
    SetImgHandLeft(true, hud->btnSteerLeft ? hud->btnSteerLeft->transform() : nullptr);
    // ForbiddenBtn has switched all the steering and brake buttons off, so the two that the lesson
    // asks for are opened again.
    GameView::SetButtonEnabled(hud->btnSteerLeft.get(), true);
    GameView::SetButtonEnabled(hud->btnSteerRight.get(), true);
    hud->AddEventForSteerFristInGuideScene();
}

// Frames below the threshold neither add to t nor reset it. On passing, the check removes itself
// from guideAction, which is why Update runs a copy.
void GuideView::CheckInputSteer() {
    if (std::abs(SteerInput()) <= kSteerHeld) return;
    t += TimeWJ::DeltaTime;
    if (t <= kHoldFor) return;
    Run();
    HidePrompt();
    t = 0;
    guideAction = nullptr;
    step = Step::None;
}

void GuideView::OnBtnStreeClick() {
    // Everything goes off first and then only steering comes back, which leaves both brake buttons
    // disabled until the brake lesson.
    ForbiddenBtn();
    Run();
    if (GameView* hud = Hud()) {
        GameView::SetButtonEnabled(hud->btnSteerLeft.get(), true);
        GameView::SetButtonEnabled(hud->btnSteerRight.get(), true);
    }
    SetImgHandRight(false, nullptr);
    SetImgHandLeft(false, nullptr);
    HidePrompt();
    step = Step::None;
}

void GuideView::ShowHintForBtnBrake() {
    GameView* hud = Hud();
    if (!hud) return;
    Button* brake = ArrowsActive() ? hud->btnBrakeA1.get() : TiltActive() ? hud->btnBrakeG.get() : nullptr;
    // Without a steering layout there is no brake button to point at; a prompt would hold the race for good.
    if (!brake) return;
    ForbiddenBtn();
    ShowMessage(TextLuangerManager::GetStringById(kTextBrake));
    Freeze();
    step = Step::Brake;
    SetImgHandLeft(false, nullptr);
    SetImgHandRight(true, brake->transform());
    // Has to come after ForbiddenBtn, which would switch this button off again; it ends up the
    // only one of the four enabled.
    GameView::SetButtonEnabled(brake, true);
}

void GuideView::OnBtnBrakeClick() {
    Run();
    HidePrompt();
    SetImgHandRight(false, nullptr);
    SetImgHandLeft(false, nullptr);
    step = Step::None;
    GameView* hud = Hud();
    if (!hud) return;
    // Steering returns but the brake goes off again until the drift lesson enables it. The tilt
    // layout has no steering buttons to give back.
    if (ArrowsActive()) {
        GameView::SetButtonEnabled(hud->btnSteerLeft.get(), true);
        GameView::SetButtonEnabled(hud->btnSteerRight.get(), true);
        GameView::SetButtonEnabled(hud->btnBrakeA1.get(), false);
    } else {
        GameView::SetButtonEnabled(hud->btnBrakeG.get(), false);
    }
}

void GuideView::ShowHintForDift() {
    GameView* hud = Hud();
    if (!hud) return;
    Freeze();
    step = Step::Drift;
    if (ArrowsActive()) {
        ShowMessage(TextLuangerManager::GetStringById(kTextDriftArrows));
        GameView::SetButtonEnabled(hud->btnSteerLeft.get(), true);
        GameView::SetButtonEnabled(hud->btnBrakeA1.get(), true);
        // The hand images are matched to targets, not to sides: here the right one marks the left
        // steering button and the left one the brake.
        SetImgHandRight(true, hud->btnSteerLeft ? hud->btnSteerLeft->transform() : nullptr);
        SetImgHandLeft(true, hud->btnBrakeA1 ? hud->btnBrakeA1->transform() : nullptr);
    } else if (TiltActive()) {
        ShowMessage(TextLuangerManager::GetStringById(kTextDriftTilt));
        ShowTilt(true);
        GameView::SetButtonEnabled(hud->btnBrakeG.get(), true);
        SetImgHandRight(false, nullptr);
        SetImgHandLeft(true, hud->btnBrakeG ? hud->btnBrakeG->transform() : nullptr);
        // Both belong to one run of the check; left over from before, they would skip the
        // SetCanDift call or shorten the hold.
        isSet = false;
        t = 0;
        guideAction = [this] { CheckInputSteerDift(); };
    }
    hud->AddEventForSteerSecondInGuideScene();
}

void GuideView::CheckInputSteerDift() {
    // Once the drift has started the lesson is over; holding the race again would leave it
    // frozen with nothing on screen.
    if (step != Step::Drift) {
        guideAction = nullptr;
        return;
    }
    if (std::abs(SteerInput()) <= kSteerHeld) return;
    GameView* hud = Hud();
    // Runs on the first steered frame of the lesson only, and permits the drift before the brake
    // is pressed.
    if (!isSet) {
        if (hud) hud->SetCanDift(true);
        Freeze();
        isSet = true;
    }
    // Time counts only while tilt and brake are held together. Past half a second the race runs
    // again, but the step stays Drift and the prompt stays up until HintOver clears them.
    if (hud && hud->btnBrakeGDown) {
        Freeze();
        t += TimeWJ::DeltaTime;
        if (t > kHoldFor) {
            Run();
            guideAction = nullptr;
        }
    }
}

void GuideView::HintOver() {
    Run();
    // Hides the whole panel rather than just the prompt box; the next ShowMessage brings it back
    // through Show.
    Hide();
    SetImgHandRight(false, nullptr);
    SetImgHandLeft(false, nullptr);
    step = Step::None;
    GameView* hud = Hud();
    if (!hud) return;
    if (ArrowsActive()) {
        GameView::SetButtonEnabled(hud->btnBrakeA1.get(), true);
        GameView::SetButtonEnabled(hud->btnSteerLeft.get(), true);
        GameView::SetButtonEnabled(hud->btnSteerRight.get(), true);
    } else if (TiltActive()) {
        GameView::SetButtonEnabled(hud->btnBrakeG.get(), true);
    }
}

void GuideView::ShowHintForBtnFull() {
    GameView* hud = Hud();
    if (!hud) return;
    PromptNitro(*hud, kTextNitro, Step::Nitro);
}

void GuideView::PromptNitro(GameView& hud, int text, Step next) {
    Freeze();
    // The nitro-charge button must be the one on show, whatever the gauge holds.
    hud.ActiveBntFull();
    ShowMessage(TextLuangerManager::GetStringById(text));
    step = next;
    // Tilt wins should both flags be set, and the tilt layout's button is also the fallback when
    // neither is.
    const bool arrows = !TiltActive() && ArrowsActive();
    Button* full = arrows ? hud.btnFullA1.get() : hud.btnFullG.get();
    SetImgHandLeft(false, nullptr);
    SetImgHandRight(true, full ? full->transform() : nullptr);
    // Steering is shut off for the prompt, and OnFullClickTwice is what turns it on again.
    if (arrows) {
        GameView::SetButtonEnabled(hud.btnSteerLeft.get(), false);
        GameView::SetButtonEnabled(hud.btnSteerRight.get(), false);
    }
}

// The first press lets the race run on and only then schedules the second prompt, so the step is
// None in between.
void GuideView::OnFullClickOnce() {
    Run();
    HidePrompt();
    SetImgHandRight(false, nullptr);
    SetImgHandLeft(false, nullptr);
    step = Step::None;
    StartRoutine(NitroAgain());
}

Routine GuideView::NitroAgain() {
    co_await Seconds(0.8f);
    GameView* hud = Hud();
    // A second press inside the wait has already finished the lesson.
    if (!hud || hud->isDownNum >= 2) co_return;
    PromptNitro(*hud, kTextNitroAgain, Step::NitroAgain);
}

void GuideView::OnFullClickTwice() {
    Run();
    HidePrompt();
    SetImgHandRight(false, nullptr);
    SetImgHandLeft(false, nullptr);
    step = Step::None;
    // Clears both layouts first, so only the buttons of the layout in use are enabled below.
    ForbiddenBtn();
    GameView* hud = Hud();
    if (!hud) return;
    // The brake learnt before stays usable for the rest of the tutorial.
    if (ArrowsActive()) {
        GameView::SetButtonEnabled(hud->btnSteerLeft.get(), true);
        GameView::SetButtonEnabled(hud->btnSteerRight.get(), true);
        GameView::SetButtonEnabled(hud->btnBrakeA1.get(), true);
    } else if (TiltActive()) {
        GameView::SetButtonEnabled(hud->btnBrakeG.get(), true);
    }
}

void GuideView::ShowTilt(bool on) {
    SetActive(imgTilt.get(), on);
    // The text makes room for the phone at the box's right end.
    if (Text* d = txtDes.get())
        if (auto* rt = d->GetComponent<RectTransform>()) {
            // With a centred pivot the text spans -470 to 470 without the phone and -460 to 320
            // with it: the left edge hardly moves and the right end is freed.
            rt->SetSize(Vector2(on ? 780.f : 940.f, 140.f));
            rt->SetAnchoredPosition(Vector2(on ? -70.f : 0.f, -6.f));
        }
}

// Resets the phone picture and the text width each time, so a tilt prompt must call ShowTilt(true)
// afterwards.
void GuideView::ShowMessage(const std::string& str) {
    Show();
    ShowTilt(false);
    Text* d = txtDes.get();
    if (!d) return;
    d->text = str;
    SetActive(d->gameObject()->parent(), true);
}

// Leaves the panel itself shown and does not touch the hands, which callers hide separately.
void GuideView::HidePrompt() {
    ShowTilt(false);
    if (Text* d = txtDes.get()) SetActive(d->gameObject()->parent(), false);
}

void GuideView::SetImgHandRight(bool state, Transform* tran) { PlaceHand(imgHandRight.get(), state, tran); }
void GuideView::SetImgHandLeft(bool state, Transform* tran) { PlaceHand(imgHandLeft.get(), state, tran); }

void GuideView::PlaceHand(Image* hand, bool state, Transform* tran) {
    if (!hand) return;
    GameObject* g = hand->gameObject();
    // A missing target hides the hand, so callers may pass null for a button that is not there.
    if (!state || !tran) {
        g->SetActive(false);
        return;
    }
    g->SetActive(true);
    // The target lives on the HUD's canvas: meet it on screen, then in the hand's parent units.
    auto centre = ui::ScreenCentre(*tran->gameObject());
    GameObject* parent = g->parent();
    auto* rt = hand->GetComponent<RectTransform>();
    Vector2 local;
    // When any part of the conversion fails, the hand stays visible at its previous position.
    if (!centre || !parent || !rt || !ui::LayoutOf(*parent).ScreenToLocal(*centre, local)) return;
    rt->SetAnchoredPosition(local);
}

// Covers the steering and brake buttons of both layouts but not the nitro ones. Callers use it as
// a clean slate and then enable what the lesson needs.
void GuideView::ForbiddenBtn() {
    GameView* hud = Hud();
    if (!hud) return;
    for (Button* b : {hud->btnBrakeG.get(), hud->btnBrakeA1.get(), hud->btnSteerLeft.get(), hud->btnSteerRight.get()})
        GameView::SetButtonEnabled(b, false);
}

}  // namespace apex
