// The upgrade panel of the garage screen: four rows, one step bought per press.
#include <string>

#include "audio/music_name.h"
#include "core/player_manager.h"
#include "core/prefs_store.h"
#include "progression/car_manager.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/menu_common.h"
#include "ui/message_window.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_animation.h"

namespace apex {

namespace {
// Shows the current car's four upgrade rows and buys one level at a time. A press goes through
// OnUpClick to Up, which uses the kRows entry of that index to read the level, price and currency,
// takes the payment, raises the level and redraws through UpdateBasicsCarInfo. OnBtnShowUpClick
// opens and closes the panel, and shares the bottom bar, arrows and camera with the paint panel,
// so the order of its steps matters.
constexpr const char* kUpGradeCar = "Up_Grade_Car";

// Pointers to Car's methods for one upgrade, so that Up can run the same steps for each row.
struct Row {
    int32_t (Car::*level)() const;
    void (Car::*setLevel)(int32_t);
    int32_t (Car::*price)() const;
    bool (Car::*coins)() const;
    // Message numbers when paid in diamonds are one lower for speed and brake.
    bool diamondOffset;
};
// Indexed by the `kind` passed to Up: 0 speed, 1 brake, 2 fuel, 3 acceleration. Reordering the
// rows would make the buttons buy the wrong upgrade.
const Row kRows[4] = {
    {&Car::SpeedLevel, &Car::SetSpeedLevel, &Car::NextSpeedPrice, &Car::NextSpeedCoinOrDiamond, true},
    {&Car::BrakeLevel, &Car::SetBrakeLevel, &Car::NextBrakePrice, &Car::NextBrakeCoinsOrDiamond, true},
    {&Car::FuelLevel, &Car::SetFuelLevel, &Car::NextFuelPrice, &Car::NextFuelCoinsOrDiamond, false},
    {&Car::AccLevel, &Car::SetAccLevel, &Car::NextAccCoins, &Car::NextAccCoinsOrPrice, false},
};

// Values beyond the bar's scale are cut off: a speed of 500 on the 400 scale gives 1.25 and fills
// the bar to 1.
void Fill(const Ref<Image>& img, float f) {
    if (Image* i = img.get()) i->fillAmount = std::clamp(f, 0.f, 1.f);
}
void Icon(const Ref<Image>& img, const std::shared_ptr<Sprite>& sp) {
    if (Image* i = img.get()) {
        i->sprite = sp;
        // The size is taken from the sprite, so this has to follow the assignment.
        i->SetNativeSize();
    }
}
}  // namespace

bool CarsView::UpOpen() const {
    Image* i = imgUp.get();
    return i && i->gameObject()->activeSelf();
}

// Bars and texts use different scales for speed: a value of 200 fills half the bar (200 / 400) but
// is written as 300 (200 * 1.5). The other rows write the value as it is.
void CarsView::UpdateBasicsCarInfo(Car* car) {
    if (!car) return;
    Fill(imgUpSpeed, car->CurrentMaxSpeed() / 400);
    Fill(imgNextSpeed, car->NextMaxSpeed() / 400);
    Fill(imgUpBrake, car->CurrentBrake() / 10000);
    Fill(imgNextBrake, car->NextBrake() / 10000);
    Fill(imgUpNos, car->CurrentFuel() / 50);
    Fill(imgNextNos, car->NextFuel() / 50);
    Fill(imgUpAcc, car->CurrentAcc() / 10000);
    Fill(imgNextAcc, car->NextAcc() / 10000);
    Icon(imgSpeedUpPrice, car->NextSpeedCoinOrDiamond() ? coin : dia);
    Icon(imgBrakeUpPrice, car->NextBrakeCoinsOrDiamond() ? coin : dia);
    Icon(imgFuelUpPrice, car->NextFuelCoinsOrDiamond() ? coin : dia);
    Icon(imgAccUpPrice, car->NextAccCoinsOrPrice() ? coin : dia);
    struct Numbers {
        const Ref<Text>&cur, &next, &price;
        float now, then;
        int32_t level, cost;
    } rows[4] = {
        {txtCurrentSpeed, txtNextSpeed, txtSpeedUpCoins, car->CurrentMaxSpeed() * 1.5f, car->NextMaxSpeed() * 1.5f,
         car->SpeedLevel(), car->NextSpeedPrice()},
        {txtCurrentBrake, txtNextBrake, txtBrakeUpCoins, car->CurrentBrake(), car->NextBrake(), car->BrakeLevel(),
         car->NextBrakePrice()},
        {txtCurrentFuel, txtNextFuel, txtFuelUpCoins, car->CurrentFuel(), car->NextFuel(), car->FuelLevel(),
         car->NextFuelPrice()},
        {txtCurrentAcc, txtNextAcc, txtAccUpCoins, car->CurrentAcc(), car->NextAcc(), car->AccLevel(),
         car->NextAccCoins()},
    };
    for (const Numbers& r : rows) {
        menu::Write(r.cur, menu::FormatFloat(r.now));
        // `car->level` is the cap shared by the four rows. A row that has reached it shows `Max`
        // in place of both the next value and the price.
        const bool more = r.level < car->level;
        menu::Write(r.next, more ? menu::FormatFloat(r.then) : Max);
        menu::Write(r.price, more ? std::to_string(r.cost) : Max);
    }
}

void CarsView::OnUpClick(int i) {
    // Up indexes kRows without a check of its own, so other numbers are dropped here.
    if (i >= 0 && i < 4) Up(i);
}

void CarsView::Up(int kind) {
    Car* car = menu::CurrentCar();
    PlayerManager* pm = PlayerManager::Instance;
    if (!car || !pm) return;
    const Row& row = kRows[kind];
    if (car->Locked()) {
        menu::Toast(TextTag::Locked);
        menu::Sound(MusicName::wrong);
        return;
    }
    if ((car->*row.level)() >= car->level) {
        menu::Toast(TextTag::Highest_Level);
        menu::Sound(MusicName::wrong);
        return;
    }
    // Price and currency describe the next step, so both are read before the level is raised.
    const int32_t price = (car->*row.price)();
    const bool coins = (car->*row.coins)();
    // A refused payment ends the press here, before the level changes.
    if (!(coins ? pm->GetCoins(price) : pm->GetTickets(price))) {
        menu::Sound(MusicName::wrong);
        menu::AskToBuy(menu::Text(coins ? TextTag::Coin : TextTag::Diamond), coins ? 2 : 0);
        return;
    }
    const int32_t level = (car->*row.level)() + 1;
    (car->*row.setLevel)(level);
    // Redraws after the level is set, so the bars, prices and currency icons already show the
    // following step.
    UpdateBasicsCarInfo(car);
    if (coins)
        UpdateCoins();
    else
        UpdateTickets();
    // Reaching level 3 with coins reports 3 and 4; reaching it with diamonds in the speed or brake
    // row reports 2 and 3.
    const int32_t first = coins || !row.diamondOffset ? level : level - 1;
    menu::Toast(
        TextFormat::Format(menu::Text(TextTag::MessageTwoParameter_Succeed_in_upgrading_to_level), {first, first + 1}));
    menu::Sound(MusicName::upgrade);
}

void CarsView::OnBtnShowUpClick() {
    // Stored before the lock check, so a press on a locked car also counts and removes the marker.
    PrefsStore::SetBool(kUpGradeCar, true);
    if (GameObject* p = UpGradePoint.get()) p->SetActive(false);
    Car* car = menu::CurrentCar();
    if (!car || car->Locked()) {
        menu::Toast(TextTag::Locked);
        menu::Sound(MusicName::wrong);
        return;
    }
    menu::Sound(MusicName::click);
    // Drops an unbought paint preview before the upgrade panel takes over.
    if (ColorOpen()) UpdateCarColor();
    DragCamera* d = dragCamera.get();
    if (UpOpen()) {
        SetShown(btnGetFree, true);
        SetShown(btnNext, true);
        SetArrows(true);
        HideUp();
        if (d) d->CanWander(true);
        if (CameraRotate* c = cameraRotate.get()) c->ClearTarget();
    } else {
        SetShown(btnNext, false);
        SetArrows(false);
        if (Image* up = imgUp.get()) {
            up->gameObject()->SetActive(true);
            if (UIAnimation* ua = UIAnimation::Instance; ua && imgUpRct)
                ua->TransfromPosition(imgUpRct.get(), imgUpPos - Vector3{0, kSlide, 0}, imgUpPos, 0.3f, 0.3f);
            // Puts the panel at the lowered start of its slide right away, so it does not show at
            // its old place first.
            if (RectTransform* r = imgUpRct.get()) r->transform()->SetLocalPosition(imgUpPos - Vector3{0, kSlide, 0});
        }
        Slide(imgBottomRct, imgBottomPos - Vector3{0, kSlide, 0}, 0.3f, 0);
        if (d) d->CanWander(false);
        if (RectTransform* g = CarnameAndrate.get()) g->gameObject()->SetActive(true);
        if (CameraRotate* c = cameraRotate.get()) c->SetTarget(1);
    }
    // Opening over the paint panel: the panel goes, but the bar, START and the arrows stay as the
    // upgrade panel has just set them.
    if (ColorOpen()) HideColorPanel();
}

// Turns the arrows on, so a caller that wants them hidden must do that afterwards. With `barHome`
// false the bottom bar is left alone, for when the paint panel opens next and moves it.
void CarsView::HideUp(bool barHome) {
    if (RectTransform* g = CarnameAndrate.get()) g->gameObject()->SetActive(false);
    SetArrows(true);
    Slide(imgUpRct, imgUpPos - Vector3{0, kSlide, 0}, 0.3f, 0);
    if (barHome) Slide(imgBottomRct, imgBottomPos, 0.3f, 0.3f);
    if (UIAnimation* ua = UIAnimation::Instance)
        if (Image* up = imgUp.get()) ua->ShowOrHideObject(up->gameObject(), 0.3f, false);
}

}  // namespace apex
