#include "screens/menu/menu_back.h"

#include "ads/consent.h"
#include "platform/ui/button.h"
#include "rewards/bonus.h"
#include "rewards/reward_panel.h"
#include "rewards/shop_view.h"
#include "rewards/sign.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/load_img.h"
#include "screens/menu/map_view.h"
#include "screens/menu/menu_common.h"
#include "screens/menu/menu_view.h"
#include "settings/set_view.h"
#include "ui/back_key.h"

namespace apex::menu {

namespace {

template <class P>
bool PanelUp(const P* p) {
    return p && p->UIRoot && p->UIRoot->activeInHierarchy();
}
bool PressOrHold(std::initializer_list<Button*> buttons) { return BackKey::PressOrHold(buttons); }

bool MapLayer(MapView* mv) {
    if (menu::Shown(mv->imgExam)) return PressOrHold({mv->btnClose.get()});
    // With the boosts open the back button only clicks: they are left by playing.
    return PressOrHold({mv->btnBack.get()});
}

bool GarageLayer(CarsView* cv) {
    // During a spin the garage's buttons are locked, and so is its back.
    if (Button* b = cv->btnBack.get(); b && !b->interactable) return true;
    cv->OnBtnBackClick();
    return true;
}

bool MainMenuLayer(MenuView* mv) {
    if (menu::Shown(mv->imgLanguages)) {
        mv->OnBtnSelecteLanguageClick();
        return true;
    }
    mv->OnBtnExitClick();
    return true;
}

}  // namespace

bool GarageBack() {
    if (!BackKey::Shown<LoadImg>().empty()) return true;  // the race is on its way
    // The consent question is answered, not dismissed; its close shows only for the policy.
    if (ConsentUI* c = ConsentUI::consentUI; c && menu::Shown(c->consentObj)) return PressOrHold({c->btnClose.get()});
    if (BackKey::MessageWindow() || RewardPanel::BackOnOpenOffer()) return true;
    for (RatePanel* r : BackKey::Shown<RatePanel>()) return PressOrHold({r->btnCanel.get()});  // as "later"
    if (ShopView* s = ShopView::Instance; s && s->IsShown()) return PressOrHold({s->btnClose.get(), s->btnBack.get()});
    if (Bonus* b = Bonus::Instance; b && b->IsShown()) {
        if (!b->IsOK()) return true;  // the disc still turns
        return PressOrHold({b->btnClose.get()});
    }
    if (Sign* s = Sign::Instance; s && s->IsShown()) return PressOrHold({s->btnClose.get()});
    if (SetView* s = SetView::Instance; PanelUp(s)) return PressOrHold({s->btnClose.get()});
    if (ShareView* s = ShareView::Instance; PanelUp(s)) return PressOrHold({s->btnNo.get(), s->btnClose.get()});
    if (PopularizeView* p = PopularizeView::Instance; PanelUp(p)) return PressOrHold({p->btnClose.get()});
    if (MapView* m = MapView::Instance; PanelUp(m)) return MapLayer(m);
    if (CarsView* c = CarsView::Instance; PanelUp(c)) return GarageLayer(c);
    if (MenuView* m = MenuView::Instance; PanelUp(m)) return MainMenuLayer(m);
    return false;  // between screens
}

AppEvents::Subscription SubscribeGarageBack() {
    return AppEvents::SubscribeBack([] { return GarageBack(); });
}

}  // namespace apex::menu
