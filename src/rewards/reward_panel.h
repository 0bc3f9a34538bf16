#pragma once
// The offer shown after a reward is won: the amount, twice the amount, a get button that plays a
// rewarded video and pays double, a cancel button (shown after 1.5 s) that pays the amount. The
// opener copies the template, calls Init with the two actions; the panel pays through exactly one
// of them, once, and then removes itself.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex {

enum class RewardType : int32_t { Coins = 0, Diamond = 1, Nos = 2 };
enum class RewardPanelInPanel : int32_t { OverPanel = 0, SignPanel = 1, BounsPanel = 2 };

class RewardPanel : public Component {
    APEX_COMPONENT(RewardPanel)
public:
    Ref<Button> btnCanel, btnGet;
    Ref<Text> txtInitNum, txtDoubleNum;
    std::vector<Ref<Image>> imgs;
    std::shared_ptr<Sprite> coins, nos, diamond;
    float cancelDelay = 1.5f;
    std::function<void()> getAction, cancelAction;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;

    // Copies `templ` under `parent` (local position (1, 1, 1), unit scale); null when either is
    // missing (logged).
    static RewardPanel* Open(GameObject* templ, GameObject* parent);

    void Init(RewardPanelInPanel rewardPanelInPanel, RewardType rewardType, int initNum, std::function<void()> action,
              std::function<void()> cancel);
    void OnBtnGetClick();
    void OnBtnCanelClick();

    bool settled() const { return settled_; }
    // The back key while an offer is open: its cancel once that shows, nothing before. False
    // when no offer is open.
    static bool BackOnOpenOffer();
    RewardPanelInPanel context() const { return context_; }

private:
    Routine ShowCancelLater();
    void Done();    // the video paid out
    bool Settle();  // false when a path already paid

    RewardPanelInPanel context_ = RewardPanelInPanel::OverPanel;
    bool bound_ = false;
    bool settled_ = false;
    bool cancelShown_ = false;
};

}  // namespace apex
