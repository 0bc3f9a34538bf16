#pragma once
// The lucky wheel of the garage: eight prizes on a disc under a fixed pointer. Spins cost 10
// diamonds or a rewarded video (three free spins a calendar day, five minutes apart). A won prize
// can be doubled through the reward panel when a video is ready.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/routine/routine.h"
#include "platform/ui/animation_curve.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rewards/reward_panel.h"

namespace apex {

struct BonusPrize {
    RewardType kind;
    int amount;
};

class Bonus : public Component {
    APEX_COMPONENT(Bonus)
public:
    static inline Bonus* Instance = nullptr;
    static constexpr int kPrizeCount = 8;
    static constexpr int kSpinPrice = 10;
    static constexpr int kFreeTimesPerDay = 3;
    static constexpr int kFreePause = 300;  // seconds between free spins
    static inline const std::string FreeTimesKey = "free_times";

    Ref<GameObject> UIRoot;  // the whole wheel panel
    Ref<GameObject> yuanpan;
    Ref<GameObject> carviewBottom;  // optional: the garage's bottom bar
    std::vector<Ref<Image>> imgBonus;
    Ref<Image> check;
    Ref<Button> btnStart, btnFreeChance, btnClose;
    std::vector<Ref<Button>> btnActives;
    Ref<Text> TimeCounter;
    AnimationCurve ac;
    bool isStart = false;
    int currentBonusId = 0;
    DateTime lastDate;
    int freeTimes = kFreeTimesPerDay;
    int fiveMinute = kFreePause;
    Ref<GameObject> RewardPlayScene;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    static BonusPrize Prize(int id);  // id outside the table: logged, prize 0
    bool IsOK() const { return !isStart; }

    void Show();
    void Hide();
    bool IsShown() const;
    // The garage adds its controls that must rest during a spin, and its bottom bar.
    void AttachGarage(GameObject* bottomBar, const std::vector<Button*>& actives);

    void OnBtnStartClick();
    void OnBtnFreeChanceClick();
    void FreeBonus();
    void StartBonus(bool playmusic);
    // The prize under the pointer: the smallest angle from the pointer's up direction; ties go to
    // the lower index.
    int PrizeUnderPointer() const;
    void GetAward(int awardId);
    void GetOneReward();
    void ShowDoubleReward();
    void GetOneRewardSomething();
    void GetDoubleReward();

    // The countdown text of `seconds`: "MM:SS".
    static std::string FormatCountdown(int seconds);
    float spinSeconds() const { return spinSeconds_; }
    int spinSpeed() const { return spinSpeed_; }

private:
    Routine Spin();
    Routine Countdown();
    Routine ShowDisc(Ref<GameObject> disc);
    Transform* DiscTransform() const;
    void SetActives(bool on);
    void Pay(int id, int times);
    std::shared_ptr<Sprite> PrizePicture(int id) const;

    bool firstEnable_ = true;
    bool prizeOpen_ = false;    // a won prize waits for its pay-out
    bool freePending_ = false;  // a free-spin video was asked for
    float spinSeconds_ = 0;
    int spinSpeed_ = 0;
    RoutineHandle countdown_;
};

// Keeps a wheel decoration alive: turns for a while, then pulses, alternating direction.
class BonusAni : public Component {
    APEX_COMPONENT(BonusAni)
public:
    float rotatespeed = 60;
    float rotateTime = 5;
    float rotateTimer = 0;
    bool isRotate = true;
    float scaleX = 1, scaleD = 1.08f;
    bool add = true;
    float scaleTime = 0.25f;
    float scaleTimer = 0;
    int scaleNum = 12;

    void Fields(FieldVisitor& v) override;
    void Update() override;
};

}  // namespace apex
