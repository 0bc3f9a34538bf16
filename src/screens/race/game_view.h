#pragma once
// The race controls: steering arrows, brake, the two nitro buttons of each control layout,
// camera, control layout, pause, and the test build's screenshot overlay.
#include <functional>

#include "platform/core/app_events.h"
#include "platform/ui/button.h"
#include "race/race_hud.h"
#include "ui/panel_base.h"

namespace apex {

class GameView : public PanelBase<GameView>, public RaceButtonsHud {
    APEX_COMPONENT(GameView)
public:
    Ref<Button> btnSteerLeft, btnSteerRight;
    Ref<Button> btnFullG, btnFullA1, btnFullA2;
    Ref<Button> btnNosG, btnNosA1, btnNosA2;
    Ref<Button> btnBrakeG, btnBrakeA1, btnBrakeA2;
    Ref<Button> btnCamera, btnControll, btnPause, btnScreenShot;
    Ref<GameObject> JieTu;
    bool canDift = false;
    bool btnBrakeGDown = false;
    int32_t isDownNum = 0;

    // The pause screen opens through this once the advert hook is done.
    static inline std::function<void()> openPause;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    void Start() override;

    void InitInGameScene() override;
    void ShowPanel() override;
    void HidePanel() override { Hide(); }
    void ActiveBtnNos() override;
    void ActiveBntFull() override;

    static void AddEventDown(Button* btn, std::function<void(GameObject*)> onDown);
    static void AddEventAlways(Button* btn, std::function<void(GameObject*)> onDown,
                               std::function<void(GameObject*)> onUp);

    void OnDownAlwaysInGameScene(GameObject* go) { BtnAlwaysInGameScene(go, true); }
    void OnUpAlwaysInGameScene(GameObject* go) { BtnAlwaysInGameScene(go, false); }
    void BtnAlwaysInGameScene(GameObject* go, bool b);
    void OnDownOnlyInGameScene(GameObject* go);
    void OnNosDonwClick(GameObject* go);
    void OnBtnPauseClick();
    void OnBtnCameraClick();
    void OnBtnControllClick();
    void OnBtnScreenShot();

    // Shows the widgets of one control layout: 0 tilt ("G"), 1 arrow buttons ("A1"/"A2").
    void ShowLayout(int type);

    // The tutorial's bindings: each lesson opens only the buttons it teaches.
    void InitInGuideScene() override;
    void InitFullGuideScene();
    void AddEventForSteerFristInGuideScene();
    void AddEventForBrakeFristInGuideScene();
    void AddEventForSteerSecondInGuideScene();
    // The free pair: the buttons behave as in a race, the brake through the guided brake.
    void BindFreePair(std::initializer_list<Button*> buttons);
    void BtnBrakeFristDown(GameObject* go) { BtnBrakeInGuideSceneFrist(go, true); }
    void BtnBrakeFristUp(GameObject* go) { BtnBrakeInGuideSceneFrist(go, false); }
    void BtnSteerFristDown(GameObject* go) { BtnSteerInGuideSceneFrist(go, true); }
    void BtnSteerFristUp(GameObject* go) { BtnSteerInGuideSceneFrist(go, false); }
    void BtnSteerSecondDown(GameObject* go) { BtnSteerInGuideSceneSecond(go, true); }
    void BtnSteerSecondUp(GameObject* go) { BtnSteerInGuideSceneSecond(go, false); }
    void BtnBrakeSceondDown(GameObject* go) { BtnBrakeInGuideSceneSecond(go, true); }
    void BtnBrakeSceondUp(GameObject* go) { BtnBrakeInGuideSceneSecond(go, false); }
    void BtnBrakeInGuideSceneFrist(GameObject* go, bool b);
    void BtnSteerInGuideSceneFrist(GameObject* go, bool b);
    void BtnSteerInGuideSceneSecond(GameObject* go, bool b);
    void BtnBrakeInGuideSceneSecond(GameObject* go, bool b);
    void OnDownOnlyInGuideScene(GameObject* go);
    void OnDownAlwaysInGuideScene(GameObject* go) { BtnAlwaysInGuideScene(go, true); }
    void BtnAlwaysInGuideScene(GameObject* go, bool b);
    void SetCanDift(bool on);
    // Touchable: the button's picture takes touches. Interactive: the button accepts them.
    static void SetTouchable(Button* btn, bool on);
    static void SetInteractive(Button* btn, bool on);
    static void SetButtonEnabled(Button* btn, bool on) { SetTouchable(btn, on), SetInteractive(btn, on); }
    static bool IsEnabled(const Button* btn);

private:
    AppEvents::Subscription backKey_;  // the race scene's back key, while the HUD lives
    bool nosGroup_ = true;             // which nitro group the race wants shown
    int layout_ = 0;
    void Refresh();
};

}  // namespace apex
