// The paint panel of the garage screen: swatches preview at once, owned ones stick, locked ones
// are bought for 1000 coins.
#include "audio/music_name.h"
#include "core/player_manager.h"
#include "core/prefs_store.h"
#include "progression/car_manager.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/menu_common.h"
#include "ui/ui_animation.h"

namespace apex {

namespace {
// Previews, stores and sells body colours for the current car. ColorChange paints the display car
// and leaves the choice in `currentcolorid` and the car manager's `currentColor`, which
// OnBtnApplyColorClick reads when a locked colour is bought. `car->color` holds the car's settled
// colour, so UpdateCarColor can undo a preview from it. Settled colours are saved under a key per
// car, such as STR_COLOR3 for id 3.
void StoreColor(const Car& car, const Color& c) { PrefsStore::SetColor("STR_COLOR" + std::to_string(car.id), c); }
}  // namespace

bool CarsView::ColorOpen() const {
    Image* i = imgColor.get();
    return i && i->gameObject()->activeSelf();
}

// Touches only the materials on show and stores nothing, so it serves previews and settled colours
// alike.
void CarsView::PaintDisplayCar(const Color& c) {
    if (PlayShare* ps = playShare.get()) {
        if (ps->bodyMaterial) ps->bodyMaterial->SetColor("_DiffuseColor", c);
        if (ps->spoilerMaterial) ps->spoilerMaterial->SetColor("_DiffuseColor", c);
    }
}

void CarsView::UpdateCarColor() {
    Car* car = menu::CurrentCar();
    if (!car) return;
    PaintDisplayCar(car->color);
    CarManager::Instance->currentColor = car->color;
}

void CarsView::OnBtnColorClick() {
    Car* car = menu::CurrentCar();
    if (!car || car->Locked()) {
        menu::Toast(TextTag::Locked);
        menu::Sound(MusicName::wrong);
        return;
    }
    menu::Sound(MusicName::click);
    // This comes before ShowOrHideColor because HideUp turns the arrows back on, and the paint
    // panel must then hide them. Passing false leaves the bottom bar to the paint panel, which
    // slides it down itself.
    if (UpOpen()) HideUp(false);
    DragCamera* d = dragCamera.get();
    if (!ColorOpen()) {
        SetShown(btnApplyColor, false);
        ShowOrHideColor(true);
        if (d) d->CanWander(false);
        if (CameraRotate* c = cameraRotate.get()) c->SetTarget(0);
    } else {
        // Closing drops an unbought preview: the car goes back to `car->color`.
        UpdateCarColor();
        ShowOrHideColor(false);
        SetShown(btnNext, true);
        if (d) d->CanWander(true);
        if (CameraRotate* c = cameraRotate.get()) c->ClearTarget();
    }
}

void CarsView::ShowOrHideColor(bool show) {
    if (show) {
        SetArrows(false);
        SetShown(btnNext, false);
        // Stops at the shorter list, so neither the marks nor the car's colours are read past
        // their end.
        if (Car* car = menu::CurrentCar())
            for (size_t i = 0; i < imgColorlocked.size() && i < car->colorLockeds.size(); ++i)
                if (Image* m = imgColorlocked[i].get()) m->gameObject()->SetActive(!car->colorLockeds[i]);
        Slide(imgBottomRct, imgBottomPos - Vector3{0, kSlide, 0}, 0.3f, 0);
        if (UIAnimation* ua = UIAnimation::Instance)
            if (Image* p = imgColor.get()) ua->ShowOrHideObject(p->gameObject(), 0.3f, true);
    } else {
        HideColorPanel();
        SetShown(btnNext, true);
        SetArrows(true);
        Slide(imgBottomRct, imgBottomPos, 0.3f, 0);
    }
    if (DragCamera* d = dragCamera.get()) d->CanWander(!show);
}

void CarsView::HideColorPanel() {
    if (Image* p = imgColor.get()) p->gameObject()->SetActive(false);
}

void CarsView::ColorChange(Button* currentBtn, int i) {
    Car* car = menu::CurrentCar();
    if (!car || !currentBtn || i < 0 || i >= static_cast<int>(car->colorLockeds.size())) return;
    currentcolorid = i;
    auto* img = currentBtn->GetComponent<Image>();
    const Color tint = img ? img->color : Color(1, 1, 1, 1);
    // A locked colour leaves `car->color` and the store alone, so closing the panel can bring the
    // old paint back.
    if (car->colorLockeds[i]) {
        SetShown(btnApplyColor, true);
    } else {
        car->color = tint;
        StoreColor(*car, tint);
    }
    PaintDisplayCar(tint);
    CarManager::Instance->currentColor = tint;
    menu::Sound(MusicName::click);
}

void CarsView::OnBtnApplyColorClick() {
    Car* car = menu::CurrentCar();
    PlayerManager* pm = PlayerManager::Instance;
    if (!car || !pm) return;
    if (!pm->GetCoins(kColorPrice)) {
        menu::Toast(TextTag::NOT_Enough_Coins);
        menu::OpenShop(0);
        return;
    }
    car->UnColorLocked(currentcolorid);
    const Color c = CarManager::Instance->currentColor;
    StoreColor(*car, c);
    // Must be set before UpdateCarColor below, which repaints from `car->color` and would
    // otherwise bring the old paint back.
    car->color = c;
    UpdateCoins();
    menu::Sound(MusicName::paint);
    UpdateInfo(car);
    menu::Toast(TextTag::Success);
    UpdateCarColor();
    ShowOrHideColor(false);
    SetShown(btnNext, true);
    if (DragCamera* d = dragCamera.get()) d->CanWander(true);
}

void CarsView::OnBtnColorInitClick() {
    Car* car = menu::CurrentCar();
    if (!car) return;
    SetShown(btnApplyColor, false);
    StoreColor(*car, car->initColor);
    PaintDisplayCar(car->initColor);
    car->color = car->initColor;
}

}  // namespace apex
