#pragma once
// The garage screen: the display car on its stage, browsing and buying cars, the upgrade and
// paint panels, free rewards for videos, and the way on to the race.
#include <memory>
#include <string>
#include <vector>

#include "cameras/camera_rotate.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/routine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progression/car.h"
#include "progression/play_share.h"
#include "screens/menu/drag_camera.h"
#include "ui/panel_base.h"

namespace apex {

class CarsView : public PanelBase<CarsView> {
    APEX_COMPONENT(CarsView)
public:
    // A Ref can be empty, so the menu code reads it through get() and tests the result before use;
    // DragCamera does so with its own cameras on each access.
    Ref<CameraRotate> cameraRotate;
    Ref<CameraMove> cameraMove;  // the idle fly-through the drag area hands over to
    Ref<DragCamera> dragCamera;
    Ref<Transform> CarPos;
    Ref<GameObject> CurrCarObj;
    Ref<PlayShare> playShare;
    std::shared_ptr<CubeMap> cheku;
    Ref<MeshRenderer> scr;  // optional light strip that takes the car's colour
    Ref<GameObject> top;
    Ref<Text> txtPlayerCoins, txtPlayerTickets, txtPlayerNos;
    Ref<Text> txtCarName, txtCarCoin;
    Ref<RectTransform> CarnameAndrate;
    Ref<Image> imgLevel;
    std::vector<std::shared_ptr<Sprite>> carLevel;
    std::vector<Ref<Image>> ConisOrDia;
    std::shared_ptr<Sprite> coin, dia;
    Ref<RectTransform> objLock;
    Ref<GameObject> Rate;
    Ref<Image> imgBottom, imgUp, imgColor;
    Ref<Button> btnBack, btnNextCar, btnPreCar, btnBuyCar, btnNext, btnBonus, btnSet, btnShowSign, btnGetFree,
        btnGetCoins, btnGetDiamond, btnGetNos, btnUp, btnColor;
    Ref<GameObject> Loading;
    Ref<Text> TimeCounter;
    int32_t FiveSeconds = 5;
    Ref<GameObject> UpGradePoint;
    Ref<GameObject> signNotice;  // the due-gift marker on the sign-in button
    Vector3 imgBottomPos, imgUpPos, imgLevelPos, txtCarNamePos;
    Ref<RectTransform> imgBottomRct, imgUpRct, imgLevelRct, txtCarNameRct;
    std::string Max = "Max";
    std::string str = "isfristfrist";
    int32_t currentcolorid = 0;

    // Upgrade panel.
    Ref<Button> btnUpSpeed, btnUpBrake, btnUpFuel, btnUpAcc;
    Ref<Text> txtCurrentSpeed, txtNextSpeed, txtSpeedUpCoins, txtCurrentBrake, txtNextBrake, txtBrakeUpCoins,
        txtCurrentFuel, txtNextFuel, txtFuelUpCoins, txtCurrentAcc, txtNextAcc, txtAccUpCoins;
    Ref<Image> imgUpSpeed, imgNextSpeed, imgUpBrake, imgNextBrake, imgUpNos, imgNextNos, imgUpAcc, imgNextAcc;
    Ref<Image> imgSpeedUpPrice, imgBrakeUpPrice, imgFuelUpPrice, imgAccUpPrice;

    // Paint panel.
    std::vector<Ref<Button>> btnColors;
    std::vector<Ref<Image>> imgColorlocked;
    Ref<Button> btnApplyColor, btnColorInit;

    // MapView is not derived from this class, so the unqualified kFreeNos in its boost code is a
    // different constant; changing the value here leaves that gift as it is.
    static constexpr int kFreeCoins = 3000, kFreeDiamonds = 30, kFreeNos = 5, kColorPrice = 1000;
    static constexpr float kSlide = 400;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

    // MapView::OnBtnBackClick calls this after its own HidePanel, so the car container is already
    // active again by then.
    void ShowPanel();
    void HidePanel();
    void ShowCar(int id, Car* carInfo);
    void UpdateInfo(Car* car);
    void SetLock(bool locked);
    void UpdateCoins();
    void UpdateTickets();
    void UpdateNos();
    void UpdateCoinsWithAni(float waitTime);
    void UpdateTicWithAni(float waitTime);
    void UpdateNosWithAni(float waitTime);
    void OnBonusBtnClose();
    // Called last in DragCamera::CameraWander: the orbit camera has been hidden, the tour started,
    // and CanWander() already returns true.
    void EnterCameraWander();
    // Called at the end of the tour's stop callback, or at once when there is no tour camera. The
    // orbit camera has been shown again and the idle count zeroed, while CanWander() has returned
    // false since the touch.
    void ExitCameraWander();

    void OnBtnNextCarClick(bool isNext);
    void OnBtnBuyCar();
    void OnBtnNextClick();
    void OnBtnBackClick();
    void OnBtnBonusClick();
    void OnBtnSetClick();
    void OnBtnShowSignClick();
    void OnBtnGetFreeClick();
    void OnBtnGetCoinsClick();
    void OnBtnGetDiamondClick();
    void OnBtnGetNosClick();
    void GetFreeCoins();
    void GetFreeDiamond();
    void GetFreeNOS();

    // Upgrade panel.
    void OnUpClick(int i);
    void OnBtnShowUpClick();
    // `barHome` false when the paint panel takes over: the bottom bar stays away under it.
    void HideUp(bool barHome = true);
    void UpdateBasicsCarInfo(Car* car);
    bool UpOpen() const;

    // Paint panel.
    void OnBtnColorClick();
    void ColorChange(Button* currentBtn, int i);
    void OnBtnApplyColorClick();
    void OnBtnColorInitClick();
    void ShowOrHideColor(bool show);
    // Only the panel itself, when the upgrade panel takes over the screen from it.
    void HideColorPanel();
    void UpdateCarColor();
    bool ColorOpen() const;

private:
    void Up(int kind);
    void PaintDisplayCar(const Color& c);
    void SetShown(const Ref<Button>& b, bool on);
    void SetArrows(bool on);
    void EndTourAndBlock();
    void Slide(const Ref<RectTransform>& r, Vector3 to, float time, float wait);
    Routine FirstRun();
    // The Ref is taken by value because a coroutine copies such parameters into its own frame; a
    // reference could dangle after the first suspension.
    Routine FlashLight(Ref<GameObject> light);
    Routine FreeCoinsWait();
    RoutineHandle waiting_;
};

}  // namespace apex
