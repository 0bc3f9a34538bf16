// The race controls in the tutorial: every button starts shut, each lesson opens the ones it
// teaches and hands them back to their race behaviour once the player has used them.
#include "platform/ui/graphic.h"
#include "race/input_system.h"
#include "screens/race/game_view.h"
#include "screens/race/guide_view.h"

namespace apex {
namespace {
GuideView* Guide() { return PanelBase<GuideView>::Instance; }
bool IsBrake(const std::string& n) {
    return n == "btnBrakeW" || n == "btnBrakeG" || n == "btnBrakeA1" || n == "btnBrakeA2";
}
}  // namespace

void GameView::SetTouchable(Button* btn, bool on) {
    if (!btn) return;
    if (auto* g = btn->GetComponent<Graphic>()) g->raycastTarget = on;
}

void GameView::SetInteractive(Button* btn, bool on) {
    if (btn) btn->interactable = on;
}

bool GameView::IsEnabled(const Button* btn) {
    if (!btn || !btn->interactable) return false;
    auto* g = btn->GetComponent<Graphic>();
    return !g || g->raycastTarget;
}

void GameView::SetCanDift(bool on) {
    canDift = on;
    // The keyboard's and controller's brake follow the same rule.
    InputSystem::guideCanDift = on;
}

void GameView::InitInGuideScene() {
    // Pause (and its exit) and the camera work as in any race. The layout was chosen for the
    // lessons, so it is not switched mid-tutorial.
    RegisterBtn(btnPause, RegisterNull([this] { OnBtnPauseClick(); }));
    RegisterBtn(btnCamera, RegisterNull([this] { OnBtnCameraClick(); }));
    if (Button* b = btnControll.get()) b->gameObject()->SetActive(false);
    canDift = false;
    btnBrakeGDown = false;
    isDownNum = 0;
    InputSystem::guideCanDift = false;
    // The drift-filled gauge is free, so its buttons work as in a race once the drift has filled it.
    for (Button* b : {btnNosA1.get(), btnNosA2.get(), btnNosG.get()})
        AddEventDown(b, [this](GameObject* go) { OnNosDonwClick(go); });
    AddEventForBrakeFristInGuideScene();
    for (Button* b : {btnBrakeG.get(), btnBrakeA1.get(), btnBrakeA2.get(), btnSteerLeft.get(), btnSteerRight.get(),
                      btnFullG.get(), btnFullA1.get(), btnFullA2.get()})
        SetTouchable(b, false);
}

void GameView::InitFullGuideScene() {
    for (Button* b : {btnFullG.get(), btnFullA1.get(), btnFullA2.get()})
        AddEventDown(b, [this](GameObject* go) { OnDownOnlyInGuideScene(go); });
    SetTouchable(btnFullG.get(), true);
    SetTouchable(btnFullA1.get(), true);
}

void GameView::AddEventForBrakeFristInGuideScene() {
    for (Button* b : {btnBrakeA1.get(), btnBrakeG.get()})
        AddEventAlways(
            b, [this](GameObject* go) { BtnBrakeFristDown(go); }, [this](GameObject* go) { BtnBrakeFristUp(go); });
}

void GameView::AddEventForSteerFristInGuideScene() {
    for (Button* b : {btnSteerLeft.get(), btnSteerRight.get()})
        AddEventAlways(
            b, [this](GameObject* go) { BtnSteerFristDown(go); }, [this](GameObject* go) { BtnSteerFristUp(go); });
}

void GameView::AddEventForSteerSecondInGuideScene() {
    AddEventAlways(
        btnSteerLeft.get(), [this](GameObject* go) { BtnSteerSecondDown(go); },
        [this](GameObject* go) { BtnSteerSecondUp(go); });
    for (Button* b : {btnBrakeG.get(), btnBrakeA1.get()})
        AddEventAlways(
            b, [this](GameObject* go) { BtnBrakeSceondDown(go); }, [this](GameObject* go) { BtnBrakeSceondUp(go); });
}

void GameView::BindFreePair(std::initializer_list<Button*> buttons) {
    for (Button* b : buttons)
        AddEventAlways(
            b, [this](GameObject* go) { OnDownAlwaysInGuideScene(go); },
            [this](GameObject* go) { OnUpAlwaysInGameScene(go); });
}

void GameView::BtnAlwaysInGuideScene(GameObject* go, bool b) {
    if (!go) return;
    InputSystem* in = InputSystem::Instance;
    if (!in) return;
    const std::string& n = go->name;
    if (n == "btnSteerLeft")
        in->left = b;
    else if (n == "btnSteerRight")
        in->right = b;
    else if (IsBrake(n))
        in->Brake(b, canDift);
}

void GameView::BtnSteerInGuideSceneFrist(GameObject* go, bool b) {
    if (!go) return;
    if (InputSystem* in = InputSystem::Instance) {
        if (go->name == "btnSteerLeft")
            in->left = b;
        else if (go->name == "btnSteerRight")
            in->right = b;
    }
    if (!b) return;
    if (GuideView* g = Guide()) g->OnBtnStreeClick();
    // The release of this very press already goes to the race behaviour and clears the flag.
    BindFreePair({btnSteerLeft.get(), btnSteerRight.get()});
}

void GameView::BtnBrakeInGuideSceneFrist(GameObject* go, bool b) {
    if (!go) return;
    if (IsBrake(go->name))
        if (InputSystem* in = InputSystem::Instance) in->Brake(b, canDift);
    if (!b) return;
    if (GuideView* g = Guide()) g->OnBtnBrakeClick();
    BindFreePair({btnBrakeG.get(), btnBrakeA1.get()});
}

void GameView::BtnSteerInGuideSceneSecond(GameObject* go, bool b) {
    if (!go || go->name != "btnSteerLeft") return;
    if (InputSystem* in = InputSystem::Instance) in->left = b;
    SetCanDift(b);
}

void GameView::BtnBrakeInGuideSceneSecond(GameObject* go, bool b) {
    if (!go) return;
    InputSystem* in = InputSystem::Instance;
    if (go->name == "btnBrakeG") {
        if (in) in->Brake(b, canDift);
        btnBrakeGDown = b;
    } else if (go->name == "btnBrakeA1") {
        if (in) in->Brake(b, canDift);
    }
    if (!canDift || !b) return;
    if (GuideView* g = Guide()) g->HintOver();
    BindFreePair({btnSteerRight.get(), btnSteerLeft.get(), btnBrakeG.get(), btnBrakeA1.get()});
}

void GameView::OnDownOnlyInGuideScene(GameObject*) {
    isDownNum += 1;
    GuideView* g = Guide();
    if (!g) return;
    if (isDownNum == 1)
        g->OnFullClickOnce();
    else if (isDownNum == 2)
        g->OnFullClickTwice();
}

}  // namespace apex
