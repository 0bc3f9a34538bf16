#pragma once
// The tutorial's guide: the choice of steering layout, then one lesson at a time (steering,
// brake, drift, nitro). Each lesson freezes the race on its prompt, points at the control to use
// and lets the race run again once the player has done what it asks.
#include <functional>
#include <string>

#include "platform/routine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "race/race_hud.h"
#include "ui/panel_base.h"

namespace apex {

class GameView;

class GuideView : public PanelBase<GuideView>, public RaceGuideHud {
    APEX_COMPONENT(GuideView)
public:
    // The check run each rendered frame while a lesson waits for tilt input.
    std::function<void()> guideAction;
    Ref<Button> btnG, btnA;
    Ref<GameObject> imgSelectControll;
    Ref<Image> imgHandRight, imgHandLeft;
    Ref<Text> txtDes;         // its parent is the prompt box
    Ref<GameObject> imgTilt;  // a rocking phone beside the tilt prompts
    bool isSet = false;
    float t = 0;  // real seconds the asked tilt has been held

    // The prompt on screen, for the console and tests.
    enum class Step { None, Choose, Steer, Brake, Drift, Nitro, NitroAgain };
    Step step = Step::None;
    static const char* StepName(Step s);

    // Text ids of the prompts in the dynamic text sheet.
    static constexpr int kTextSteerTilt = 6300, kTextSteerArrows = 6301, kTextBrake = 6302, kTextDriftArrows = 6303,
                         kTextDriftTilt = 6304, kTextNitro = 6305, kTextNitroAgain = 6306;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

    void ShowSelectControll() override;
    void OnBtnGClick();
    void OnBtnAClick();
    void ShowMessage(const std::string& str);
    void ShowTilt(bool on);
    void SetImgHandRight(bool state, Transform* tran);
    void SetImgHandLeft(bool state, Transform* tran);
    void ForbiddenBtn();

    void OnBtnStreeClick();
    void ShowHintForBtnBrake();
    void OnBtnBrakeClick();
    void ShowHintForDift();
    void CheckInputSteer();
    void CheckInputSteerDift();
    void HintOver();
    void ShowHintForBtnFull();
    void OnFullClickOnce();
    void OnFullClickTwice();

    // Which layout the player input steers with now.
    static bool TiltActive();
    static bool ArrowsActive();

private:
    Routine SteerByTilt();
    Routine SteerByArrows();
    Routine NitroAgain();
    // Freezes the race on a nitro prompt, the hand on the nitro-charge button of the layout in use.
    void PromptNitro(GameView& hud, int text, Step next);
    void Freeze();
    void Run();
    void HidePrompt();
    void PlaceHand(Image* hand, bool state, Transform* tran);
    void Animate();
    void CheckDevices();
    GameView* Hud() const;
    bool frozen_ = false;  // a prompt holds the race still
    float bob_ = 0;
};

}  // namespace apex
