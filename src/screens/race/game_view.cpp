/*
 * Connects the on-screen race buttons to the game and decides which of them are visible.
 * InitInGameScene binds them: held buttons set and clear state in InputSystem, while the boost,
 * camera and layout buttons call GameMgr or its gameControll. Visibility follows two stored
 * choices, the control layout and the boost group, which Refresh combines whenever either is set.
 * The view registers itself as RaceButtonsHud::Instance and listens for layout switches from
 * creation until it is destroyed.
 */
#include "screens/race/game_view.h"

#include "ads/app_manager.h"
#include "audio/sound_manager.h"
#include "core/game_context.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_io.h"
#include "platform/ui/text.h"
#include "race/game_mgr.h"
#include "race/input_system.h"
#include "screens/race/race_back.h"
#include "ui/text_luanger_manager.h"

namespace apex {
namespace {
// The control button's words in the text sheet.
constexpr int kTextTilt = 7109, kTextArrows = 7110;

void Reveal(const Ref<Button>& b, bool on) {
    if (Button* p = b.get()) p->gameObject()->SetActive(on);
}
}  // namespace

void GameView::Fields(FieldVisitor& v) {
    PanelBase::Fields(v);
    v("btnSteerLeft", btnSteerLeft);
    v("btnSteerRight", btnSteerRight);
    v("btnFullG", btnFullG);
    v("btnFullA1", btnFullA1);
    v("btnFullA2", btnFullA2);
    v("btnNosG", btnNosG);
    v("btnNosA1", btnNosA1);
    v("btnNosA2", btnNosA2);
    v("btnBrakeG", btnBrakeG);
    v("btnBrakeA1", btnBrakeA1);
    v("btnBrakeA2", btnBrakeA2);
    v("btnCamera", btnCamera);
    v("btnControll", btnControll);
    v("btnPause", btnPause);
    v("btnScreenShot", btnScreenShot);
    v("JieTu", JieTu);
}

void GameView::OnCreate() {
    PanelBase::OnCreate();
    RaceButtonsHud::Instance = this;
    // The static callback captures this view, so it must not outlive it; OnDestroy empties it.
    InputSystem::onControllerSwitched = [this](int type) { ShowLayout(type); };
    backKey_ = SubscribeRaceBack();
}

void GameView::OnDestroy() {
    PanelBase::OnDestroy();
    if (RaceButtonsHud::Instance == this) RaceButtonsHud::Instance = nullptr;
    InputSystem::onControllerSwitched = nullptr;
}

void GameView::Start() {
    // Either the build or the loaded context can turn test mode on. Outside it the screenshot
    // button is hidden and gets no handler.
    const bool test = GameContext::testBuild() || (GameContext::gameContext && GameContext::gameContext->isTest);
    Reveal(btnScreenShot, test);
    if (test) RegisterBtn(btnScreenShot, RegisterNull([this] { OnBtnScreenShot(); }));
}

void GameView::AddEventDown(Button* btn, std::function<void(GameObject*)> onDown) {
    if (!btn) return;
    // Assignment replaces the previous handler, so a button has one press action at a time. The
    // tutorial relies on this to change what a button does between lessons.
    EventTriggerListener::Get(btn->gameObject())->onDown = std::move(onDown);
}

// For buttons that act while held. Press and release are replaced together, so a handler pair from
// an earlier binding is not left half in place.
void GameView::AddEventAlways(Button* btn, std::function<void(GameObject*)> onDown,
                              std::function<void(GameObject*)> onUp) {
    if (!btn) return;
    auto* l = EventTriggerListener::Get(btn->gameObject());
    l->onUp = nullptr;
    l->onDown = std::move(onDown);
    l->onUp = std::move(onUp);
}

// The race counterpart of InitInGuideScene. Boost buttons need only the press, whereas brakes and
// steering also need the release to end their action. Buttons missing from the scene arrive as
// null and are skipped by the AddEvent helpers.
void GameView::InitInGameScene() {
    RegisterBtn(btnPause, RegisterNull([this] { OnBtnPauseClick(); }));
    RegisterBtn(btnCamera, RegisterNull([this] { OnBtnCameraClick(); }));
    RegisterBtn(btnControll, RegisterNull([this] { OnBtnControllClick(); }));
    for (Button* b : {btnFullG.get(), btnFullA1.get(), btnFullA2.get()})
        AddEventDown(b, [this](GameObject* go) { OnDownOnlyInGameScene(go); });
    for (Button* b : {btnNosA1.get(), btnNosA2.get(), btnNosG.get()})
        AddEventDown(b, [this](GameObject* go) { OnNosDonwClick(go); });
    for (Button* b : {btnBrakeG.get(), btnBrakeA1.get(), btnBrakeA2.get(), btnSteerLeft.get(), btnSteerRight.get()})
        AddEventAlways(
            b, [this](GameObject* go) { OnDownAlwaysInGameScene(go); },
            [this](GameObject* go) { OnUpAlwaysInGameScene(go); });
}

void GameView::ShowPanel() {
    Show();
    // Puts game time back to normal speed, so a stop made while the controls were hidden ends when
    // they return.
    Time::SetTimeScale(1);
}

// Picks the action by the object's name, so renaming a button in the scene disconnects it without
// an error. The flag b is true on press and false on release; pressing btnSteerLeft sets left, and
// letting go clears it.
void GameView::BtnAlwaysInGameScene(GameObject* go, bool b) {
    if (!go) return;
    const std::string& n = go->name;
    InputSystem* in = InputSystem::Instance;
    if (n == "btnBrakeA1" || n == "btnBrakeA2" || n == "btnBrakeW" || n == "btnBrakeG" || n == "btnBrakeG2") {
        if (in) in->Brake(b);
    } else if (n == "btnSteerLeft") {
        if (in) in->left = b;
    } else if (n == "btnSteerRight") {
        if (in) in->right = b;
    }
}

void GameView::OnDownOnlyInGameScene(GameObject*) {
    // A press is dropped while there is no race manager or it has no gameControll yet.
    if (GameMgr::Instance && GameMgr::Instance->gameControll) GameMgr::Instance->gameControll->UseFullInGame();
}

void GameView::OnNosDonwClick(GameObject*) {
    if (GameMgr::Instance && GameMgr::Instance->gameControll) GameMgr::Instance->gameControll->UseNosInGame();
}

void GameView::OnBtnPauseClick() {
    // The music source is the one exception to the muting below. With no SoundManager this is
    // null, so no source found is spared.
    AudioSource* music = SoundManager::Instance ? SoundManager::Instance->musicAudioCSource.get() : nullptr;
    if (Scene* s = SceneManager::GetActiveScene())
        for (auto& r : s->roots()) {
            std::vector<AudioSource*> sources;
            r->GetComponentsInChildren<AudioSource>(sources, false);
            for (AudioSource* a : sources)
                if (a != music) a->SetEnabled(false);
        }
    // Hiding the controls and opening the pause screen wait for this callback. openPause may be
    // unset, hence the test.
    AppManager::GamePause([this] {
        Hide();
        if (openPause) openPause();
    });
}

void GameView::OnBtnCameraClick() {
    if (GameMgr::Instance) GameMgr::Instance->SetCamera();
}

void GameView::OnBtnControllClick() {
    if (GameMgr::Instance) GameMgr::Instance->SetControll();
}

void GameView::OnBtnScreenShot() {
    if (GameObject* canvas = gameObject()->parent()) canvas->SetActive(false);
    Time::SetTimeScale(0);
    if (GameObject* tmpl = JieTu.get()) {
        GameObject* copy = Instantiate(tmpl, UIRoot ? UIRoot.get() : gameObject());
        // Detaches the copy from its parent. When UIRoot is unset that parent is this view, which
        // sits under the canvas just switched off, and the copy would stay invisible there.
        copy->SetParent(nullptr);
        copy->SetActive(true);
    }
}

// Stores the group before refreshing, so a later layout switch keeps showing the same kind of
// boost button.
void GameView::ActiveBtnNos() {
    nosGroup_ = true;
    Refresh();
}
void GameView::ActiveBntFull() {
    nosGroup_ = false;
    Refresh();
}

void GameView::ShowLayout(int type) {
    // Any type other than 1 falls back to tilt, so layout_ is always 0 or 1 here.
    layout_ = type == 1 ? 1 : 0;
    // The control button names the layout in use.
    if (Button* b = btnControll.get())
        if (GameObject* label = b->gameObject()->Find("Label"))
            if (auto* t = label->GetComponent<UIWjTextInt>()) {
                t->Init(layout_ == 0 ? kTextTilt : kTextArrows);
                TextLuangerManager::UpdateTextInt(t);
            }
    Refresh();
}

// Works out visibility afresh from both choices. With layout_ 1 and nosGroup_ false, the steering
// arrows, btnBrakeA1 and btnFullA1 show and the other buttons listed are hidden.
void GameView::Refresh() {
    const bool tilt = layout_ == 0;
    Reveal(btnSteerLeft, !tilt);
    Reveal(btnSteerRight, !tilt);
    Reveal(btnBrakeG, tilt);
    Reveal(btnBrakeA1, !tilt);
    // The A2 buttons stay hidden in both layouts, although InitInGameScene binds them too.
    Reveal(btnBrakeA2, false);
    Reveal(btnNosG, tilt && nosGroup_);
    Reveal(btnFullG, tilt && !nosGroup_);
    Reveal(btnNosA1, !tilt && nosGroup_);
    Reveal(btnFullA1, !tilt && !nosGroup_);
    Reveal(btnNosA2, false);
    Reveal(btnFullA2, false);
}

}  // namespace apex
