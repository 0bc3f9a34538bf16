#pragma once
// The panel that freezes a running race: the pause page (resume, restart, leave, steering,
// camera, volumes, free nitro by video) and the out-of-nitro page, then a real-time 3-2-1 back
// into the race. It also applies the saved steering and camera when a race is set up.
#include "platform/ui/button.h"
#include "ui/panel_base.h"
#include "ui/ui_components.h"

namespace apex {

class PauseView : public PanelBase<PauseView> {
    APEX_COMPONENT(PauseView)
public:
    Ref<Button> btnResume, btnMenu, btnRestart, btnGray, btnArrow, btnInCar, btnOutCar;
    Ref<Button> btnGetFreeNosP, btnGetFreeNos, btnNosResume;
    Ref<GameObject> imgPause, imgNos, imgNoSet0, imgNoSet1, Load;
    Ref<Slider> musicSlider, soundSlider;
    Ref<PauseAni> pauseAni;

    static constexpr Color kUnchosen{0.4862745f, 0.4862745f, 0.4862745f, 1};

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;

    void ShowPanel();
    void ShowGetNos();
    void HidePanel();
    void ShowSet(float mv, float sv);
    void UpdateImageControll(int i);
    void UpdateCamera(int i);
    void SetCamera();
    void SetController();

    void OnBtnResumeClick();
    void OnBtnLoadScen(bool toGarage);
    void OnBtnControllChange(int i);
    void OnBtnCameraChange(int c);
    void OnBtnGetFreeNosClick();
    void OnBtnGetFreeNosPClick();

    // Outside reasons to pause (the app going to the background): a running race pauses as if
    // its pause button was pressed; anything else is left alone.
    void PauseRunningRace();
    // The back key: resumes from either page, pauses a running race; false when it did nothing.
    bool OnBack();

    // Resuming: both pages hidden, the countdown running, the race still frozen.
    bool counting() const { return counting_; }

private:
    void Freeze();
    void StopCountdown();
    void SaveSliders();
    static void Mark(Button* chosen, Button* other, GameObject* marker);
    bool counting_ = false;
    bool leaving_ = false;
};

}  // namespace apex
