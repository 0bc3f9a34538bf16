#pragma once
// The results of a finished race: the win or lose banner, then (after Next) the finishing order,
// the lap rows, the best-time comparison, the stars and the prize rows, and the ways out. The
// race's coins are credited exactly once, when the screen is left (twice the amount through the
// doubling video); a lost race pays nothing.
#include <memory>
#include <vector>

#include "platform/routine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/race_results.h"
#include "ui/panel_base.h"
#include "ui/ui_components.h"

namespace apex {

class MessageWindow;
class RewardPanel;

// One row of the finishing order.
class OverRankInfo : public Component {
    APEX_COMPONENT(OverRankInfo)
public:
    Ref<Image> img, carrate;
    Ref<Text> rank, playername, carname, time;
    Ref<Text> carrateText;                    // the class letters over the badge (optional)
    std::vector<std::shared_ptr<Sprite>> sp;  // by CarLevel, C .. SSS
    Color playerColor{1, 0.788f, 0.2f, 1};

    void Fields(FieldVisitor& v) override;
    void Show(const OverRankInfoArgs& args);
};

// One lap row: "Lap1", the lap time, the nitro uses and crashes of that lap.
class OverLapInfo : public Component {
    APEX_COMPONENT(OverLapInfo)
public:
    Ref<Text> lap, time, useNosAndCrash;

    void Fields(FieldVisitor& v) override;
    void Show(const LapdateArgs& args);
};

class OverView : public PanelBase<OverView> {
    APEX_COMPONENT(OverView)
public:
    Ref<MessageWindow> messageWindow;
    Ref<GameObject> Rate, Reward, Prize;
    Ref<Button> btnRunAgain, btnGetFreeCoins, btnContinue, btnNext;
    Ref<Text> txtRank, txtTime, txtFirstPass, txtToatl, txtRecord, txtBestTime, txttime, txtAllRecond;
    Ref<Text> txtFirstPassPrize, txtStarPrize, txtRecondPrize, txtForStar;
    Ref<Text> txtWinOrLose;    // the banner's words
    Ref<GameObject> noReward;  // the prize block's line after a loss (optional)
    Ref<Image> imgWinOrLose, imgSettlement, imgRank;
    Ref<RectTransform> bottom;
    std::vector<Ref<Image>> stars;
    Ref<OverRankInfo> CarsInfoOver;
    Ref<RectTransform> CarsInfoOverPos;
    Ref<OverLapInfo> overLapInfo;
    Ref<RectTransform> overLapInfoPos;
    Ref<SettleAni> settleAni;
    Ref<MoveAni> moveAni;
    std::vector<std::shared_ptr<Sprite>> successorfail;  // win banner, lose banner, win slide, lose slide
    std::vector<std::shared_ptr<Sprite>> ranksprites;    // medals of 1st, 2nd, 3rd
    int32_t starNum = 0;
    int32_t currentmapid = 0;
    OverArgs overargs;
    Vector3 form, to;

    static constexpr Color kFailColor{0.8666667f, 0.19215687f, 0.19215687f, 1};

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;

    // The race's end, as the race controller hands it over.
    Routine ShowOverPanel(OverArgs oa);
    void ShowSuccess(bool b);
    void ShowSomeThing();
    Routine ShowPrize(float time, bool showRunAgain, int rewadMultiple);
    void ShowGetPrize(bool showRunAgain, int rewadMultiple);
    void ShowWin();
    void ShowLose();

    void OnBtnNextClick();
    void OnBtnContinueClick();
    void OnBtnRunAgainClick();
    void OnBtnGetFreeCoinsClick();
    void GetDoubleReward();
    void LoadGrage();
    void LoadGarage(float time, bool adCoins);
    Routine Load(float time);

    // The screen has been left one way (the coins, if any, are paid); later taps do nothing.
    bool left() const { return left_; }
    RewardPanel* offer() const;

private:
    bool TakeExit();
    void Credit(int64_t coins);
    void SoundLater(const char* clip, float delay);
    Routine SoundAfter(const char* clip, float delay);
    void SlideRow(GameObject* row, int k);
    void ShowRateIfDue();
    static int32_t& AllRecond();

    bool left_ = false;
    Ref<RewardPanel> offer_;
};

}  // namespace apex
