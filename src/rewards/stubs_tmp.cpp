/*
 * Gives the sign-in calendar, bonus wheel, shop and reward panel linkable bodies with almost no
 * behaviour. Sign and Bonus still publish themselves through Instance, so screens can find them,
 * but their calls do nothing. Queries answer false and RewardPanel::Open returns null, so a caller
 * must be ready for no panel. ShopView passes its lifecycle on to PanelBase.
 */
#include "rewards/bonus.h"
#include "rewards/reward_panel.h"
#include "rewards/shop_view.h"
#include "rewards/sign.h"

namespace apex {
void RewardPanel::Fields(FieldVisitor&) {}
void RewardPanel::Awake() {}
void RewardPanel::OnEnable() {}
RewardPanel* RewardPanel::Open(GameObject*, GameObject*) { return nullptr; }
void RewardPanel::Init(RewardPanelInPanel, RewardType, int, std::function<void()>, std::function<void()>) {}
void RewardPanel::OnBtnGetClick() {}
void RewardPanel::OnBtnCanelClick() {}

void Sign::Fields(FieldVisitor&) {}
void Sign::Awake() { Instance = this; }
void Sign::Start() {}
// Clears the pointer when it still names this object; if a newer Sign has replaced it in Awake,
// destroying the older one leaves the newer one reachable.
void Sign::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
void Sign::Init() {}
void Sign::AttachGarage(GameObject*, GameObject*) {}
void Sign::ShowSign() {}
void Sign::OnBtnSignClick() {}
void Sign::OnBtnCloseClick() {}
void Sign::GetArardAndUplastSign() {}
void Sign::GetSignDoubleReward() {}
void Sign::SignUpdate() {}
bool Sign::IsShown() const { return false; }

void Bonus::Fields(FieldVisitor&) {}
void Bonus::Awake() { Instance = this; }
void Bonus::OnEnable() {}
void Bonus::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
void Bonus::Show() {}
void Bonus::Hide() {}
void Bonus::AttachGarage(GameObject*, const std::vector<Button*>&) {}
void BonusAni::Fields(FieldVisitor&) {}
void BonusAni::Update() {}

void ShopView::Fields(FieldVisitor& v) { PanelBase<ShopView>::Fields(v); }
void ShopView::OnCreate() { PanelBase<ShopView>::OnCreate(); }
void ShopView::OnDestroy() { PanelBase<ShopView>::OnDestroy(); }
void ShopView::ShowShopPanel(int) {}
bool ShopView::IsShown() const { return false; }
void GoodMono::Fields(FieldVisitor&) {}
void CoinsJump::Fields(FieldVisitor&) {}
void CoinsJump::Awake() {}
void CoinsJump::Update() {}
}  // namespace apex
