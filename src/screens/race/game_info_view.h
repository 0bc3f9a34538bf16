#pragma once
// The race read-outs over the 3D view: speed, position, lap, clock, nitro stock and timer, the
// boost gauge, the wrong-way warning, the elimination and time-limit widgets, the rank badge.
#include <vector>

#include "platform/routine/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/race_hud.h"
#include "ui/panel_base.h"
#include "ui/ui_components.h"

namespace apex {

class GameInfoView : public PanelBase<GameInfoView>, public RaceInfoHud {
    APEX_COMPONENT(GameInfoView)
public:
    Ref<Text> txtCurrentSpeed, txtMinute, txtSecond, txtMilliSecond, txtRank, txtCarsNum, txtLap, txtLapNum;
    std::vector<Ref<Text>> txtNos;
    std::vector<Ref<Image>> imgNostime;
    Ref<Image> imgFuel, imgNixing;
    Ref<Text> txtNexteltminationTime, txtPlayerOutTime, txtOut, txtOneStar;
    Ref<RankAni> rankAni;
    Ref<RectTransform> rankAniPos;
    bool isInstance = false;
    bool show = false;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

    void SetText(HudText which, const std::string& text) override;
    void Show(int lap, int carNum, int lapNum) override;
    void ShowLimitTime(float time) override;
    void ShowNiXing() override;
    void HideNiXing() override { show = false; }
    void ShowtxtOut(const std::string& str) override;
    void ShowPlayerOutTime(const std::string& str) override;
    void ShowRankChange(int rank) override;
    void DestroySomeThing() override;
    void ShowLapCounter() override;
    void PrepareWeedOut() override;
    void SetNosTexts(const std::string& text) override;
    void SetNosTimeFill(float fill) override;
    void SetFuelFill(float fill) override;
    void ShowInfo(bool on) override { on ? PanelBase::Show() : PanelBase::Hide(); }

private:
    Routine Nixing();
    Routine HideOut();
    RoutineHandle nixing_, hideOut_;
    float outTimeLeft_ = -1;  // the font-size run of the last-seconds warning
};

}  // namespace apex
