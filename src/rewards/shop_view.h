#pragma once
// The shop of the garage: four pages of goods from the goods sheet, exchanged for diamonds.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routine/routine.h"
#include "platform/ui/animation_curve.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/panel_base.h"

namespace apex {

class GoodMono;

class ShopView : public PanelBase<ShopView> {
    APEX_COMPONENT(ShopView)
public:
    // Screen pages of ShowShopPanel (the goods' own `page` numbers differ).
    enum Page { Diamonds = 0, Gifts = 1, CoinsPage = 2, Nitro = 3 };

    Ref<Button> btnShowCoins, btnShowDiamond, btnShowNos, btnShowGift;
    Ref<GameObject> imgShopCoins, imgShopDiamond, imgShopNos, imgShopGift;
    std::shared_ptr<Sprite> selected, noselect;
    std::vector<Ref<Transform>> GoodParent;  // by goods page: 0 coins, 1 diamonds, 2 nitro, 3 gifts
    std::vector<std::shared_ptr<Sprite>> coins, diamonds, noss, gifts;
    std::shared_ptr<Sprite> coin, diamond, nos;
    Ref<GameObject> item;
    std::vector<Ref<GoodMono>> gms;
    Ref<Text> txtPlayerCoins, txtPlayerTickets, txtPlayerNos;
    Ref<Button> btnBack, btnClose, btnRank;
    Ref<GameObject> CarPos;
    float cardWidth = 163.2f * 0.5f, pageHeight = 329.2f;
    float cardSpacing = 400;  // centre to centre of the shown cards

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;

    void ShowShopPanel(int i);
    void ShowPage(int i);
    void HidePanel();
    void OnBtnCloseClick();
    void OnBtnRankClick();
    void ShopDiaTranCoin(int dia, const std::function<void()>& action);
    void UpdateTopTexts();
    void UpdateTopTextWithAni(float waitTime = 0);
    bool IsShown() const;
    int shownPage() const { return shownPage_; }
    bool built() const { return built_; }
    // Packs the shown cards of one page around its middle.
    void LayoutCards(Transform* container);

private:
    Routine BuildPages();
    Routine RollTopTexts(float waitTime);
    RoutineHandle rolling_;
    bool built_ = false;
    bool building_ = false;
    int shownPage_ = -1;
};

class GoodMono : public Component {
    APEX_COMPONENT(GoodMono)
public:
    std::optional<GoodInfo> goodinfo;
    Ref<Image> Img, imgGetType, imgdia;
    Ref<Text> txtInfoGet, txtGiftname, money, txtdiscount, txtcost;
    Ref<GameObject> giftBox, discountBadge;
    Ref<Button> btnClick;
    bool tusi = true;
    Color goldColor{1.f, 0.788f, 0.2f, 1};  // the coin amount

    void Fields(FieldVisitor& v) override;

    // False when the card cannot be offered (no such good, a car that does not exist).
    bool Init(int goodid, const std::vector<Ref<Transform>>& parents);
    void Request();
    void GetSomething();
    void Haved();
    std::string GoodName() const { return goodinfo ? goodinfo->itemName : std::string(); }
};

// A currency icon that bobs along its curve.
class CoinsJump : public Component {
    APEX_COMPONENT(CoinsJump)
public:
    AnimationCurve ac;
    Vector3 startPos;
    float timer = 0;
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
};

}  // namespace apex
