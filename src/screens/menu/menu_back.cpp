#include "screens/menu/menu_back.h"

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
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
#include "ui/message_window.h"

namespace apex::menu {

namespace {

bool Up(const GameObject* g) { return g && g->activeInHierarchy(); }
template <class T>
bool Up(const Ref<T>& r) {
    if constexpr (std::is_same_v<T, GameObject>)
        return Up(r.get());
    else
        return r.get() && Up(r->gameObject());
}
template <class P>
bool PanelUp(const P* p) {
    return p && Up(p->UIRoot);
}

// Presses the first of `buttons` that can be pressed; a shown layer whose buttons are all
// locked (busy) still takes the key.
bool PressOrHold(std::initializer_list<Button*> buttons) {
    for (Button* b : buttons)
        if (Press(b)) return true;
    return true;
}

template <class T>
std::vector<T*> LiveInScene() {
    std::vector<T*> out;
    for (Scene* s : {SceneManager::GetActiveScene(), SceneManager::persistentScene()})
        if (s)
            for (const auto& root : s->roots()) root->GetComponentsInChildren<T>(out);
    return out;
}

bool MessageLayer() {
    MessageWindow* w = MessageWindow::Instance;
    if (!w || !Up(w->gameObject())) return false;
    if (Up(w->tanchang)) return PressOrHold({w->btnCanel.get()});
    if (Up(w->Props)) {
        if (!Press(w->btnClose.get())) w->Hide();
        return true;
    }
    return false;
}

bool OfferLayer() {
    for (RewardPanel* p : LiveInScene<RewardPanel>())
        if (!p->settled()) return PressOrHold({p->btnCanel.get()});
    return false;
}

bool MapLayer(MapView* mv) {
    if (Up(mv->imgExam)) return PressOrHold({mv->btnClose.get()});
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
    if (Up(mv->imgLanguages)) {
        mv->OnBtnSelecteLanguageClick();
        return true;
    }
    mv->OnBtnExitClick();
    return true;
}

}  // namespace

bool Press(Button* b) {
    if (!b || !b->interactable || !b->isActiveAndEnabled()) return false;
    b->onClick.Invoke();
    return true;
}

bool GarageBack() {
    if (!LiveInScene<LoadImg>().empty()) return true;  // the race is on its way
    if (MessageLayer() || OfferLayer()) return true;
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
