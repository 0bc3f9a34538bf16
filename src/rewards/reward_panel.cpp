/*
 * Runs an offer to take a prize doubled for watching a video, or to decline. Open clones a
 * template, then Init fills in the amounts, the icon and the opener's two callbacks. The get
 * button starts a video whose callback reaches Done, while the cancel button ends the offer
 * directly. Both ends pass through Settle, so at most one of the callbacks runs before the panel
 * destroys itself. Until Init has run, the get button has no listener from here.
 */
#include "rewards/reward_panel.h"

#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "platform/core/log.h"
#include "platform/scene_io/scene_io.h"
#include "rewards/garage_hooks.h"
#include "ui/back_key.h"
#include "ui/ui_sound.h"

namespace apex {

void RewardPanel::Fields(FieldVisitor& v) {
    v("btnCanel", btnCanel);
    v("btnGet", btnGet);
    v("txtInitNum", txtInitNum);
    v("txtDoubleNum", txtDoubleNum);
    v("imgs", imgs);
    v("coins", coins);
    v("nos", nos);
    v("diamond", diamond);
    v("cancelDelay", cancelDelay);
}

void RewardPanel::Awake() {
    if (Button* b = btnCanel.get()) b->onClick.AddListener([this] { OnBtnCanelClick(); });
}

void RewardPanel::OnEnable() {
    // The cancel button is held back once in the panel's life; switching the panel off and on
    // again neither hides it again nor starts a second delay.
    if (cancelShown_) return;
    cancelShown_ = true;
    if (Button* b = btnCanel.get()) b->gameObject()->SetActive(false);
    StartRoutine(ShowCancelLater());
}

// Real time: the results screen may show the panel while the race stands still.
Routine RewardPanel::ShowCancelLater() {
    co_await RealSeconds(cancelDelay);
    if (Button* b = btnCanel.get()) b->gameObject()->SetActive(true);
}

// Passes the back key to the cancel button of the first offer still unsettled; false tells the
// caller that no such offer is shown.
bool RewardPanel::BackOnOpenOffer() {
    for (RewardPanel* p : BackKey::Shown<RewardPanel>())
        if (!p->settled()) return BackKey::PressOrHold({p->btnCanel.get()});
    return false;
}

RewardPanel* RewardPanel::Open(GameObject* templ, GameObject* parent) {
    if (!templ || !parent) {
        Log::Error("RewardPanel: cannot open the offer: ", templ ? "no parent to place it in" : "no panel template");
        return nullptr;
    }
    GameObject* copy = Instantiate(templ, parent);
    if (!copy) return nullptr;
    copy->transform()->SetLocalPosition({1, 1, 1});
    copy->transform()->SetLocalScale({1, 1, 1});
    copy->SetActive(true);
    auto* panel = copy->GetComponent<RewardPanel>();
    // A copy without the component can't serve as an offer, so it is destroyed. The null result
    // lets the opener fall back, as the wheel does by paying the single prize.
    if (!panel) {
        Log::Error("RewardPanel: the template \"", templ->name, "\" has no RewardPanel");
        Destroy(copy);
    }
    return panel;
}

void RewardPanel::Init(RewardPanelInPanel rewardPanelInPanel, RewardType rewardType, int initNum,
                       std::function<void()> action, std::function<void()> cancel) {
    getAction = std::move(action);
    cancelAction = std::move(cancel);
    context_ = rewardPanelInPanel;
    if (Text* t = txtInitNum.get()) t->text = std::to_string(initNum);
    // Doubled as long long, so a large amount doesn't overflow int: 2000000000 shows as
    // 4000000000.
    if (Text* t = txtDoubleNum.get()) t->text = std::to_string(2LL * initNum);
    const std::shared_ptr<Sprite>& icon = rewardType == RewardType::Nos       ? nos
                                          : rewardType == RewardType::Diamond ? diamond
                                                                              : coins;
    for (auto& r : imgs)
        if (Image* i = r.get()) i->sprite = icon;
    if (bound_) return;  // a second Init changes what is paid, never how often
    switch (rewardPanelInPanel) {
        case RewardPanelInPanel::OverPanel:
        case RewardPanelInPanel::SignPanel:
        case RewardPanelInPanel::BounsPanel:
            bound_ = true;
            if (Button* b = btnGet.get()) b->onClick.AddListener([this] { OnBtnGetClick(); });
            break;
        default:
            Log::Warn("RewardPanel: context ", static_cast<int>(rewardPanelInPanel),
                      " is none of the three; get does nothing");
    }
}

// Checks settled_ but leaves it unset until the video's callback arrives, so a video that never
// pays still leaves the cancel button working.
void RewardPanel::OnBtnGetClick() {
    if (settled_) return;
    Ref<RewardPanel> self(this);
    auto done = [self] {
        if (RewardPanel* p = self.get()) p->Done();
    };
    if (context_ == RewardPanelInPanel::OverPanel)
        AppManager::WatchVideo_gameover(done);
    else
        AppManager::WatchVideo_Sign(done);
}

void RewardPanel::Done() {
    if (!Settle()) return;
    // Before the action, so an opener that closes its own screen can give the camera back.
    if (context_ != RewardPanelInPanel::OverPanel) GarageHooks::CameraFollowsDrags(false);
    // The callback is a member of this panel, so it runs before the panel is destroyed.
    if (getAction) getAction();
    Destroy(gameObject());
}

void RewardPanel::OnBtnCanelClick() {
    if (!Settle()) return;
    if (cancelAction) cancelAction();
    Destroy(gameObject());
    UISound::Play(MusicName::confirm);
    if (GarageHooks::GarageScreenExists()) GarageHooks::CameraFollowsDrags(true);
}

// One path pays: a late video notice after a cancel, or a second tap, finds the panel settled.
bool RewardPanel::Settle() {
    if (settled_) return false;
    settled_ = true;
    return true;
}

}  // namespace apex
