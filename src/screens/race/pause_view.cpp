/*
 * Freezes a running race behind one of two pages and brings it back through a countdown. ShowPanel
 * and ShowGetNos drop a running countdown, show the root, pick their page and stop the race;
 * OnBtnResumeClick hides both pages and hands PauseAni the callback that closes the panel and
 * restarts time. counting_ is true just for that countdown, and leaving_, once set by
 * OnBtnLoadScen, stays set and blocks further opening, resuming and leaving. Other race code
 * reaches the panel through static hooks that OnCreate sets and OnDestroy clears.
 */
#include "screens/race/pause_view.h"

#include "ads/ads_control.h"
#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "audio/sound_manager.h"
#include "cameras/car_camera.h"
#include "platform/audio/audio_source.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/game_mgr.h"
#include "race/input_system.h"
#include "screens/race/game_view.h"
#include "screens/race/race_screen_common.h"
#include "settings/set_manager.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
Set* Settings() { return SetManager::Instance ? SetManager::Instance->set.get() : nullptr; }

AudioSource* PlayerEngineSound() {
    GameMgr* mgr = GameMgr::Instance;
    GameControll* gc = mgr ? mgr->gameControll.get() : nullptr;
    VehicleController* vc = gc ? gc->playerCarControll : nullptr;
    GameObject* e = vc ? vc->engineSound.get() : nullptr;
    return e ? e->GetComponent<AudioSource>() : nullptr;
}

void SetActive(const Ref<GameObject>& g, bool on) {
    if (GameObject* p = g.get()) p->SetActive(on);
}

// The saved choices are applied by whichever race is being set up, so one hook serves them all.
const bool kSetupHook = [] {
    // Registered once during static initialization, so the panel is looked up at call time and a
    // race without one is skipped.
    GameControll::onLoaded.push_back([](GameControll&) {
        if (PauseView* p = PauseView::Instance) p->SetController(), p->SetCamera();
    });
    return true;
}();
}  // namespace

void PauseView::Fields(FieldVisitor& v) {
    PanelBase::Fields(v);
    v("btnResume", btnResume);
    v("btnMenu", btnMenu);
    v("btnRestart", btnRestart);
    v("btnGray", btnGray);
    v("btnArrow", btnArrow);
    v("btnInCar", btnInCar);
    v("btnOutCar", btnOutCar);
    v("btnGetFreeNosP", btnGetFreeNosP);
    v("btnGetFreeNos", btnGetFreeNos);
    v("btnNosResume", btnNosResume);
    v("imgPause", imgPause);
    v("imgNos", imgNos);
    v("imgNoSet0", imgNoSet0);
    v("imgNoSet1", imgNoSet1);
    v("Load", Load);
    v("musicSlider", musicSlider);
    v("soundSlider", soundSlider);
    v("pauseAni", pauseAni);
}

void PauseView::OnCreate() {
    PanelBase::OnCreate();
    TextLuangerManager::Clear();
    RegisterBtn(btnResume, RegisterNull([this] { OnBtnResumeClick(); }));
    // The bound value arrives as toGarage: true loads the garage, false reloads the active scene.
    RegisterBtn(btnMenu, RegisterBool([this](bool b) { OnBtnLoadScen(b); }), true);
    RegisterBtn(btnRestart, RegisterBool([this](bool b) { OnBtnLoadScen(b); }), false);
    // The numbers bound here, 0 for btnGray and 1 for btnArrow, are the values saved as the
    // control type, so UpdateImageControll must map them the same way.
    RegisterBtn(btnGray, RegisterNum([this](int i) { OnBtnControllChange(i); }), 0);
    RegisterBtn(btnArrow, RegisterNum([this](int i) { OnBtnControllChange(i); }), 1);
    RegisterBtn(btnInCar, RegisterNum([this](int i) { OnBtnCameraChange(i); }), 0);
    RegisterBtn(btnOutCar, RegisterNum([this](int i) { OnBtnCameraChange(i); }), 1);
    RegisterBtn(btnGetFreeNos, RegisterNull([this] { OnBtnGetFreeNosClick(); }));
    RegisterBtn(btnGetFreeNosP, RegisterNull([this] { OnBtnGetFreeNosPClick(); }));
    RegisterBtn(btnNosResume, RegisterNull([this] { OnBtnResumeClick(); }));
    // Narrower than 16:9 keeps the full width in view, wider keeps the full height.
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (auto* canvas = g->GetComponent<Canvas>()) {
            // A 1024x768 screen gives 1.33 and matches width (0); 2400x1080 gives 2.22 and matches
            // height (1). The max keeps a zero height from dividing by zero.
            const float aspect =
                static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
            canvas->matchWidthOrHeight = aspect < 1.7777778f ? 0.f : 1.f;
            break;
        }
    // These hooks hold a raw this, so they must not outlive the panel.
    GameView::openPause = [this] { ShowPanel(); };
    GameControll::onNeedNos = [this] { ShowGetNos(); };
    GameControll::onBackground = [this] { PauseRunningRace(); };
}

void PauseView::OnDestroy() {
    // Destroying a panel that is not the current instance must leave the live panel's hooks in
    // place.
    if (Instance == this) {
        GameView::openPause = nullptr;
        GameControll::onNeedNos = nullptr;
        GameControll::onBackground = nullptr;
    }
    PanelBase::OnDestroy();
}

// GamePause takes whether the race should run, so false freezes it. Without a GameMgr the time
// scale is set directly, and the resume callback mirrors both branches.
void PauseView::Freeze() {
    if (GameMgr::Instance)
        GameMgr::Instance->GamePause(false);
    else
        Time::SetTimeScale(0);
}

// A page opened during the countdown wins: the countdown must not thaw the race under it.
void PauseView::StopCountdown() {
    counting_ = false;
    // Dropping the action keeps the animation from calling the resume callback; that callback also
    // checks counting_, so a late call does nothing.
    if (PauseAni* a = pauseAni.get()) {
        a->action = nullptr;
        a->gameObject()->SetActive(false);
    }
}

void PauseView::ShowPanel() {
    if (leaving_) return;
    StopCountdown();
    Show();
    SetActive(imgPause, true);
    SetActive(imgNos, false);
    Freeze();
    if (Set* s = Settings()) {
        // The controls are refreshed from the saved settings at each opening, without notifying
        // the sliders' listeners.
        UpdateImageControll(s->ControlType());
        ShowSet(s->MusicVolume(), s->SoundVolume());
    }
    if (Button* b = btnGetFreeNosP.get()) b->gameObject()->SetActive(AppManager::HasRewardVideo());
}

void PauseView::PauseRunningRace() {
    GameMgr* mgr = GameMgr::Instance;
    GameControll* gc = mgr ? mgr->gameControll.get() : nullptr;
    GameView* hud = PanelBase<GameView>::Instance;
    const bool open = UIRoot && UIRoot->activeSelf();
    if (leaving_ || !gc || !gc->start || gc->over) return;
    // Away in the middle of the 3-2-1: back on the pause page, or the race would run on return.
    if (counting_) {
        ShowPanel();
        return;
    }
    // With a page already up there is nothing to pause, so a second call does not press the pause
    // button again.
    if (open || !hud) return;
    hud->OnBtnPauseClick();
}

bool PauseView::OnBack() {
    const bool open = UIRoot && UIRoot->activeSelf();
    const bool page = (imgPause && imgPause->activeSelf()) || (imgNos && imgNos->activeSelf());
    // During the countdown the root is active but both pages are hidden, so back falls through to
    // the next check and returns false.
    if (open && page && !counting_) {
        OnBtnResumeClick();
        return true;
    }
    if (open) return false;
    GameMgr* mgr = GameMgr::Instance;
    GameControll* gc = mgr ? mgr->gameControll.get() : nullptr;
    if (!gc || !gc->start || gc->over) return false;
    PauseRunningRace();
    return true;
}

void PauseView::ShowGetNos() {
    if (leaving_) return;
    StopCountdown();
    Show();
    // Sources switched off here come back on in HidePanel.
    RaceAudio::SetAllEnabled(false);
    SetActive(imgPause, false);
    SetActive(imgNos, true);
    Freeze();
}

// On resume this runs when the countdown ends, just before time restarts. Music volume is taken
// from the saved settings, and looping sources are played again because enabling them alone is not
// relied on to restart them.
void PauseView::HidePanel() {
    Hide();
    if (SoundManager* sm = SoundManager::Instance)
        if (Set* s = Settings()) sm->BGMVolume(s->MusicVolume());
    if (AudioSource* e = PlayerEngineSound()) e->SetEnabled(true);
    RaceAudio::EnableAllAndRestartLoops();
}

void PauseView::ShowSet(float mv, float sv) {
    if (Slider* m = musicSlider.get()) m->SetValueWithoutNotify(mv);
    if (Slider* s = soundSlider.get()) s->SetValueWithoutNotify(sv);
}

void PauseView::SaveSliders() {
    SetManager* sm = SetManager::Instance;
    if (!sm || !sm->set) return;
    if (Slider* s = soundSlider.get()) sm->SoundVolume(s->value());
    if (Slider* m = musicSlider.get()) sm->MusicVolume(m->value());
}

void PauseView::OnBtnResumeClick() {
    if (leaving_ || counting_) return;
    SetActive(imgPause, false);
    SetActive(imgNos, false);
    // Must be set before the callback can run: without a PauseAni it is called at once below, and
    // would return early if counting_ were still false.
    counting_ = true;
    Ref<PauseView> self(this);
    auto thaw = [self] {
        PauseView* p = self.get();
        // Does nothing if the panel is gone or StopCountdown has cancelled this resume, so the
        // race stays frozen under a newly opened page.
        if (!p || !p->counting_) return;
        p->counting_ = false;
        p->HidePanel();
        if (GameView* hud = PanelBase<GameView>::Instance) hud->ShowPanel();
        if (GameMgr::Instance)
            GameMgr::Instance->GamePause(true);
        else
            Time::SetTimeScale(1);
    };
    if (PauseAni* a = pauseAni.get())
        a->Show(thaw);
    else
        thaw();
    SaveSliders();
    UISound::Play(MusicName::confirm);
}

void PauseView::OnBtnLoadScen(bool toGarage) {
    if (leaving_) return;
    // Set first, so a second tap or a pause request cannot act while the next scene is on its way.
    leaving_ = true;
    StopCountdown();
    SaveSliders();
    // The time scale is global and would carry over a scene load, leaving the next scene frozen.
    Time::SetTimeScale(1);
    RaceAudio::SetAllEnabled(true);
    // Has to follow the line that enables all sources, which would otherwise switch the engine
    // back on.
    if (AudioSource* e = PlayerEngineSound()) e->SetEnabled(false);
    if (AdsControl* ads = AdsControl::Instance) ads->ShowInterstitial(1);
    if (toGarage) {
        SceneManager::LoadScene("Garage");
        return;
    }
    Scene* active = SceneManager::GetActiveScene();
    const std::string name = active ? active->name() : std::string();
    Log::Error("CorvaneLoadSceneReady:", name);
    // The callback gets copies of the scene name and the loading object rather than this, so it
    // does not depend on the panel still existing.
    Ref<GameObject> load = Load;
    AdsManager::GameLoad([name, load] {
        Log::Error("CorvaneLoadSceneEnter:", name);
        if (GameObject* l = load.get()) l->SetActive(true);
        SceneManager::LoadScene(name);
    });
}

// One choice goes to four places: the saved setting, the button marks, the GameMgr field and the
// live input system, so steering changes without restarting the race.
void PauseView::OnBtnControllChange(int i) {
    if (SetManager* sm = SetManager::Instance) sm->ControlType(i);
    UpdateImageControll(i);
    if (GameMgr::Instance) GameMgr::Instance->inputControll = i;
    if (InputSystem* in = InputSystem::Instance) in->SwitchController(i);
}

// Whitens the chosen button, greys the other and moves the marker onto the one not chosen. Each
// pair of buttons shares a single marker, so it is reparented and centred at each change.
void PauseView::Mark(Button* chosen, Button* other, GameObject* marker) {
    if (Image* i = chosen ? chosen->GetComponent<Image>() : nullptr) i->color = Color::white();
    if (Image* i = other ? other->GetComponent<Image>() : nullptr) i->color = kUnchosen;
    if (marker && other) {
        marker->SetParent(other->gameObject(), false);
        marker->transform()->SetLocalPosition(Vector3::zero());
        marker->SetActive(true);
    }
}

// Any value but 0 or 1 leaves the marks as they were.
void PauseView::UpdateImageControll(int i) {
    if (i == 1)
        Mark(btnArrow.get(), btnGray.get(), imgNoSet0.get());
    else if (i == 0)
        Mark(btnGray.get(), btnArrow.get(), imgNoSet0.get());
}

void PauseView::UpdateCamera(int i) {
    if (i == 1)
        Mark(btnOutCar.get(), btnInCar.get(), imgNoSet1.get());
    else if (i == 0)
        Mark(btnInCar.get(), btnOutCar.get(), imgNoSet1.get());
}

void PauseView::OnBtnCameraChange(int c) {
    UISound::Play(MusicName::confirm);
    if (SetManager* sm = SetManager::Instance) sm->CameraType(c);
    // Marked from the value read back after saving, so the buttons show what the settings hold; c
    // is used just when there is no SetManager.
    UpdateCamera(SetManager::Instance ? SetManager::Instance->CameraType() : c);
}

void PauseView::SetCamera() {
    SetManager* sm = SetManager::Instance;
    // Missing settings become -1, which the range check rejects, so the camera keeps the type it
    // already has.
    const int t = sm && sm->set ? sm->CameraType() : -1;
    if (t != 0 && t != 1) return;
    if (CarCamera* cam = CarCamera::Instance) cam->InitCameraType(t);
}

void PauseView::SetController() {
    SetManager* sm = SetManager::Instance;
    const int t = sm && sm->set ? sm->ControlType() : -1;
    if (t != 0 && t != 1) return;
    if (InputSystem* in = InputSystem::Instance) in->SwitchController(t);
}

void PauseView::OnBtnGetFreeNosClick() {
    // Nitro is granted in the callback, not on the tap, and the callback captures nothing, so it
    // needs no live panel.
    AppManager::WatchVideo_freenos([] { GiveFreeNos(); }, 3);
}

void PauseView::OnBtnGetFreeNosPClick() {
    Log::Error("OnBtnGetFreeNosPClick");
    AppManager::WatchVideo_freenos(
        [] {
            Log::Error("OnBtnGetFreeNosPClick");
            GiveFreeNos();
        },
        2);
}

}  // namespace apex
