/*
 * Runs the garage screen: browsing, buying and showing cars, the currency counters, and the ways
 * out to the map, menu, wheel, settings and calendar. OnCreate wires the buttons, Start publishes
 * callbacks for other panels, and FirstRun then records the resting positions that later slides
 * are measured from. CarManager's currentCar is the shared selection; it must be set before
 * ShowCar, which rebuilds the model and refreshes paint, figures and lock state. Purchases go
 * through PlayerManager first and change the car after payment succeeds.
 */
#include "screens/menu/cars_view.h"

#include <string>

#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "audio/sound_manager.h"
#include "core/player_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/device.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/scene_io/scene_io.h"
#include "progression/car_manager.h"
#include "race/game_mgr.h"
#include "rewards/bonus.h"
#include "rewards/garage_hooks.h"
#include "rewards/shop_view.h"
#include "rewards/sign.h"
#include "screens/menu/map_view.h"
#include "screens/menu/menu_common.h"
#include "screens/menu/menu_view.h"
#include "settings/set_view.h"
#include "ui/message_window.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_animation.h"

namespace apex {

namespace {
// Returns the fallback both when the key is missing and when it holds something other than a
// 32-bit integer.
int32_t PrefInt(const std::string& key, int32_t absent) {
    auto v = PlatformPrefs::Instance().Get(key);
    if (!v) return absent;
    if (const int32_t* i = std::get_if<int32_t>(&*v)) return *i;
    return absent;
}
}  // namespace

// Each string is the name under which the visitor meets the field, so renaming one breaks the
// match with data that uses the old name. State built at run time, such as the home positions and
// the display car, is not listed.
void CarsView::Fields(FieldVisitor& v) {
    PanelBase<CarsView>::Fields(v);
    v("cameraRotate", cameraRotate);
    v("cameraMove", cameraMove);
    v("dragCamera", dragCamera);
    v("CarPos", CarPos);
    v("scr", scr);
    v("top", top);
    v("txtPlayerCoins", txtPlayerCoins);
    v("txtPlayerTickets", txtPlayerTickets);
    v("txtPlayerNos", txtPlayerNos);
    v("txtCarName", txtCarName);
    v("txtCarCoin", txtCarCoin);
    v("CarnameAndrate", CarnameAndrate);
    v("imgLevel", imgLevel);
    v("carLevel", carLevel);
    v("ConisOrDia", ConisOrDia);
    v("coin", coin);
    v("dia", dia);
    v("objLock", objLock);
    v("Rate", Rate);
    v("imgBottom", imgBottom);
    v("imgUp", imgUp);
    v("imgColor", imgColor);
    v("btnBack", btnBack);
    v("btnNextCar", btnNextCar);
    v("btnPreCar", btnPreCar);
    v("btnBuyCar", btnBuyCar);
    v("btnNext", btnNext);
    v("btnBonus", btnBonus);
    v("btnSet", btnSet);
    v("btnShowSign", btnShowSign);
    v("btnGetFree", btnGetFree);
    v("btnGetCoins", btnGetCoins);
    v("btnGetDiamond", btnGetDiamond);
    v("btnGetNos", btnGetNos);
    v("btnUp", btnUp);
    v("btnColor", btnColor);
    v("Loading", Loading);
    v("TimeCounter", TimeCounter);
    v("FiveSeconds", FiveSeconds);
    v("UpGradePoint", UpGradePoint);
    v("signNotice", signNotice);
    v("Max", Max);
    v("str", str);
    v("btnUpSpeed", btnUpSpeed);
    v("btnUpBrake", btnUpBrake);
    v("btnUpFuel", btnUpFuel);
    v("btnUpAcc", btnUpAcc);
    v("txtCurrentSpeed", txtCurrentSpeed);
    v("txtNextSpeed", txtNextSpeed);
    v("txtSpeedUpCoins", txtSpeedUpCoins);
    v("txtCurrentBrake", txtCurrentBrake);
    v("txtNextBrake", txtNextBrake);
    v("txtBrakeUpCoins", txtBrakeUpCoins);
    v("txtCurrentFuel", txtCurrentFuel);
    v("txtNextFuel", txtNextFuel);
    v("txtFuelUpCoins", txtFuelUpCoins);
    v("txtCurrentAcc", txtCurrentAcc);
    v("txtNextAcc", txtNextAcc);
    v("txtAccUpCoins", txtAccUpCoins);
    v("imgUpSpeed", imgUpSpeed);
    v("imgNextSpeed", imgNextSpeed);
    v("imgUpBrake", imgUpBrake);
    v("imgNextBrake", imgNextBrake);
    v("imgUpNos", imgUpNos);
    v("imgNextNos", imgNextNos);
    v("imgUpAcc", imgUpAcc);
    v("imgNextAcc", imgNextAcc);
    v("imgSpeedUpPrice", imgSpeedUpPrice);
    v("imgBrakeUpPrice", imgBrakeUpPrice);
    v("imgFuelUpPrice", imgFuelUpPrice);
    v("imgAccUpPrice", imgAccUpPrice);
    v("btnColors", btnColors);
    v("imgColorlocked", imgColorlocked);
    v("btnApplyColor", btnApplyColor);
    v("btnColorInit", btnColorInit);
}

void CarsView::OnCreate() {
    PanelBase<CarsView>::OnCreate();
    if (DragCamera* d = dragCamera.get()) {
        // A camera already set on the drag control is kept; the garage's own fills in just where
        // none was given.
        if (!d->cr) d->cr = cameraRotate;
        if (!d->cm) d->cm = cameraMove;
    }
    // One handler serves the four rows; the number registered with each button is its index in the
    // upgrade table and must keep that order.
    const RegisterNum up = [this](int k) { OnUpClick(k); };
    RegisterBtn(btnUpSpeed, up, 0);
    RegisterBtn(btnUpBrake, up, 1);
    RegisterBtn(btnUpFuel, up, 2);
    RegisterBtn(btnUpAcc, up, 3);
    RegisterBtn(btnBonus, RegisterNull([this] { OnBtnBonusClick(); }));
    RegisterBtn(btnBack, RegisterNull([this] { OnBtnBackClick(); }));
    RegisterBtn(btnNext, RegisterNull([this] { OnBtnNextClick(); }));
    const RegisterBool browse = [this](bool next) { OnBtnNextCarClick(next); };
    RegisterBtn(btnNextCar, browse, true);
    RegisterBtn(btnPreCar, browse, false);
    RegisterBtn(btnBuyCar, RegisterNull([this] { OnBtnBuyCar(); }));
    RegisterBtn(btnGetFree, RegisterNull([this] { OnBtnGetFreeClick(); }));
    RegisterBtn(btnColorInit, RegisterNull([this] { OnBtnColorInitClick(); }));
    RegisterBtn(btnColor, RegisterNull([this] { OnBtnColorClick(); }));
    RegisterBtn(btnApplyColor, RegisterNull([this] { OnBtnApplyColorClick(); }));
    const RegisterButtonInt swatch = [this](Button* b, int i) { ColorChange(b, i); };
    // The position in btnColors becomes the colour index, so the buttons must stand in the same
    // order as the car's colour list.
    for (size_t i = 0; i < btnColors.size(); ++i) RegisterBtn(btnColors[i], swatch, static_cast<int>(i));
    RegisterBtn(btnGetDiamond, RegisterNull([this] { OnBtnGetDiamondClick(); }));
    RegisterBtn(btnGetCoins, RegisterNull([this] { OnBtnGetCoinsClick(); }));
    RegisterBtn(btnGetNos, RegisterNull([this] { OnBtnGetNosClick(); }));
    RegisterBtn(btnUp, RegisterNull([this] { OnBtnShowUpClick(); }));
    RegisterBtn(btnSet, RegisterNull([this] { OnBtnSetClick(); }));
    RegisterBtn(btnShowSign, RegisterNull([this] { OnBtnShowSignClick(); }));
    // The settings screen lets the idle tour run again when it closes.
    Ref<CarsView> self(this);
    // This callback is static and can be called after the garage has gone, so it looks the view up
    // through a Ref on each call instead of using this.
    SetView::resumeGarageCamera = [self] {
        if (CarsView* cv = self.get())
            if (DragCamera* d = cv->dragCamera.get()) d->CanWander(true);
    };
}

// The callbacks set by OnCreate and Start live outside this object. They are dropped before the
// base teardown so that other panels stop calling into a closed garage.
void CarsView::OnDestroy() {
    SetView::resumeGarageCamera = nullptr;
    GarageHooks::Clear();
    menu::openShop = nullptr;
    PanelBase<CarsView>::OnDestroy();
}

namespace {
// Reaches the calendar through the menu view, and gives null when there is no menu view, so each
// caller tests the result.
Sign* MenuSign() {
    MenuView* mv = MenuView::Instance;
    return mv ? mv->sign.get() : nullptr;
}
}  // namespace

void CarsView::Start() {
    // The reward panels reach the garage through these.
    Ref<CarsView> self(this);
    // Writes the balances at once. The map screen is refreshed too, whether or not the garage
    // still exists.
    GarageHooks::refreshCounters = [self] {
        if (CarsView* c = self.get()) {
            c->UpdateCoins();
            c->UpdateTickets();
            c->UpdateNos();
        }
        if (MapView* m = MapView::Instance) m->UpdateCounters();
    };
    // Counts the numbers up instead. It should be called after the balance has changed but before
    // refreshCounters, because the count starts from the number still on screen.
    GarageHooks::animateCounters = [self](float wait) {
        if (CarsView* c = self.get()) {
            c->UpdateCoinsWithAni(wait);
            c->UpdateTicWithAni(wait);
            c->UpdateNosWithAni(wait);
        }
    };
    GarageHooks::cameraFollowsDrags = [self](bool follow) {
        if (CarsView* c = self.get())
            if (DragCamera* d = c->dragCamera.get()) d->CanWander(follow);
    };
    GarageHooks::closeWheel = [self] {
        if (CarsView* c = self.get()) c->OnBonusBtnClose();
    };
    GarageHooks::hideScreensForShop = [self] {
        if (CarsView* c = self.get()) c->HidePanel();
        if (MapView* m = MapView::Instance) m->HidePanel();
    };
    GarageHooks::showGarageScreen = [self] {
        if (CarsView* c = self.get()) c->ShowPanel();
    };
    GarageHooks::garageScreenExists = [self] { return self.get() != nullptr; };
    menu::openShop = [](int page) {
        if (ShopView* shop = ShopView::Instance) shop->ShowShopPanel(page);
    };
    // Passes the sign-in button and its marker to the calendar; either may be null if the scene
    // has none.
    if (Sign* s = MenuSign()) s->AttachGarage(btnShowSign ? btnShowSign->gameObject() : nullptr, signNotice.get());
    if (Bonus* b = Bonus::Instance)
        b->AttachGarage(imgBottom ? imgBottom->gameObject() : nullptr, {btnBack.get(), btnSet.get(), btnNext.get()});
    StartRoutine(FirstRun());
}

// Waits one frame before measuring. Until then the RectTransform references are empty, and Slide
// and UpdateInfo skip their animations instead of moving things to positions not yet recorded.
Routine CarsView::FirstRun() {
    co_await NextFrame();
    menu::Activate(imgBottom, true);
    // Remembers where the image rests and its RectTransform. It must run before the first slide,
    // or a shifted position would be taken as home.
    auto home = [](const Ref<Image>& img, Vector3& pos, Ref<RectTransform>& rct) {
        if (Image* i = img.get()) {
            rct = i->rectTransform();
            pos = i->transform()->localPosition();
        }
    };
    home(imgBottom, imgBottomPos, imgBottomRct);
    home(imgUp, imgUpPos, imgUpRct);
    home(imgLevel, imgLevelPos, imgLevelRct);
    if (Text* t = txtCarName.get()) {
        txtCarNameRct = t->rectTransform();
        txtCarNamePos = t->transform()->localPosition();
        // Takes the parent of the name text as the name block, replacing whatever was assigned to
        // the field.
        if (GameObject* p = t->gameObject()->parent()) CarnameAndrate = p->GetComponent<RectTransform>();
    }
}

void CarsView::SetShown(const Ref<Button>& b, bool on) { menu::Activate(b, on); }

void CarsView::SetArrows(bool on) {
    SetShown(btnNextCar, on);
    SetShown(btnPreCar, on);
}

// Starts from the present position rather than from home, so a slide begun during another one does
// not jump. Without UIAnimation nothing moves.
void CarsView::Slide(const Ref<RectTransform>& r, Vector3 to, float time, float wait) {
    RectTransform* rt = r.get();
    if (!rt || !UIAnimation::Instance) return;
    UIAnimation::Instance->TransfromPosition(rt, rt->transform()->localPosition(), to, time, wait);
}

// Brings the garage back after HidePanel: the model was destroyed there, so ShowCar has to build
// it again from the current selection.
void CarsView::ShowPanel() {
    if (CameraRotate* c = cameraRotate.get()) c->SetEnabled(true);
    menu::Activate(CarnameAndrate, false);
    if (GameObject* r = UIRoot.get()) r->SetActive(true);
    UpdateCoins();
    UpdateTickets();
    UpdateNos();
    menu::Activate(imgColor, false);
    for (const Ref<Button>* b : {&btnPreCar, &btnNextCar})
        if (Button* p = b->get())
            if (auto* img = p->GetComponent<Image>()) img->color = Color(1, 1, 1, 1);
    // The sign-in button unfolds sideways, its x scale going from 0 to 1.
    if (Button* s = btnShowSign.get(); s && UIAnimation::Instance)
        if (auto* rt = s->GetComponent<RectTransform>())
            UIAnimation::Instance->TransfromScale(rt, {0, 1, 1}, {1, 1, 1}, 0.3f, 0.6f);
    if (Car* car = menu::CurrentCar()) ShowCar(car->id, car);
    if (SoundManager* sm = SoundManager::Instance) {
        AudioSource* music = sm->musicAudioCSource.get();
        // The track is started just when it is not already the one playing, so coming back to the
        // garage does not restart the music.
        const bool bgm0 = music && music->clip() && music->clip()->name() == MusicName::BGMName0 && sm->isBGMPlaying();
        if (!bgm0) sm->PlayBGM(MusicName::BGMName0);
    }
    GameMgr::bp = BackPanel::Normal;
    Sign* sign = MenuSign();
    // A missing value reads as 1, so the first showing ever does not open the calendar. The line
    // below stores 2, and later showings open it whenever a claim is available.
    if (sign && sign->canSign && PrefInt(str, 1) != 1) sign->ShowSign();
    PlatformPrefs::Instance().Set(str, int32_t{2});
}

// Destroys the display car along with hiding the interface, and resets the reference so that no
// later code uses the old model.
void CarsView::HidePanel() {
    if (CameraRotate* c = cameraRotate.get()) c->SetEnabled(false);
    if (GameObject* r = UIRoot.get()) r->SetActive(false);
    if (GameObject* car = CurrCarObj.get()) Destroy(car);
    CurrCarObj.Reset();
}

// The colour steps read the selected car, not carInfo, so callers must select the car before
// calling this.
void CarsView::ShowCar(int id, Car* carInfo) {
    if (GameObject* old = CurrCarObj.get()) Destroy(old);
    CurrCarObj = menu::MakeDisplayCar(id, CarPos.get());
    // Must follow the new model: PaintDisplayCar works through playShare, and an old reference
    // would leave the new car unpainted.
    playShare = CurrCarObj ? CurrCarObj->GetComponent<PlayShare>() : nullptr;
    if (PlayShare* ps = playShare.get(); ps && cheku) ps->SetCubeMap(cheku);
    CarManager* cm = CarManager::Instance;
    if (cm && cm->currentCar) {
        cm->currentColor = cm->currentCar->color;
        if (MeshRenderer* s = scr.get())
            if (auto m = s->material()) m->SetColor("_DiffuseColor", cm->currentColor);
    }
    // Comes after the model and playShare are in place, since it paints the car's kept colour onto
    // them.
    UpdateCarColor();
    UpdateInfo(carInfo);
}

// Also closes the upgrade and paint panels, so after browsing or a paint purchase the screen is
// back in its plain state.
void CarsView::UpdateInfo(Car* car) {
    if (!car) return;
    const float w = static_cast<float>(Screen::width());
    if (UIAnimation* ua = UIAnimation::Instance) {
        // The badge enters from one screen width to the left and the name from one width to the
        // right, meeting at their home positions.
        if (RectTransform* r = imgLevelRct.get())
            ua->TransfromPosition(r, imgLevelPos - Vector3{w, 0, 0}, imgLevelPos, 0.3f);
        if (RectTransform* r = txtCarNameRct.get())
            ua->TransfromPosition(r, txtCarNamePos + Vector3{w, 0, 0}, txtCarNamePos, 0.3f);
    }
    menu::Write(txtCarName, car->carname);
    menu::Write(txtCarCoin, std::to_string(car->price));
    UpdateBasicsCarInfo(car);
    // The car's rate is used as an index into the badge sprites. The unsigned cast turns a
    // negative rate into a huge number, so one comparison rejects both ends.
    const size_t rate = static_cast<size_t>(car->carRate);
    if (Image* badge = imgLevel.get(); badge && rate < carLevel.size()) badge->sprite = carLevel[rate];
    menu::Activate(imgUp, false);
    menu::Activate(imgColor, false);
    for (auto& r : ConisOrDia)
        if (Image* i = r.get()) i->sprite = car->coinsOrDia ? coin : dia;
    SetLock(car->Locked());
}

// A locked car hides the way on to the map, shows the lock and stops the camera from wandering;
// unlocking reverses all three.
void CarsView::SetLock(bool locked) {
    SetShown(btnNext, !locked);
    menu::Activate(objLock, locked);
    if (DragCamera* d = dragCamera.get()) d->CanWander(!locked);
}

void CarsView::UpdateCoins() {
    if (PlayerManager* pm = PlayerManager::Instance) menu::Write(txtPlayerCoins, std::to_string(pm->Coins()));
}
// Tickets are the balance that the screen presents to the player as diamonds.
void CarsView::UpdateTickets() {
    if (PlayerManager* pm = PlayerManager::Instance) menu::Write(txtPlayerTickets, std::to_string(pm->Tickets()));
}
void CarsView::UpdateNos() {
    if (PlayerManager* pm = PlayerManager::Instance) menu::Write(txtPlayerNos, std::to_string(pm->Nos()));
}

namespace {
// Counts from the number on screen to the new balance: with 500 shown and 1500 owned it runs from
// 500 to 1500. If the text had been refreshed first, both ends would be equal and nothing would be
// seen to count.
void CountUp(const Ref<Text>& txt, int to, float waitTime) {
    Text* t = txt.get();
    if (!t || !UIAnimation::Instance) return;
    int from = 0;
    try {
        from = std::stoi(t->text);
    } catch (...) {
        from = 0;  // a counter that shows no number counts up from 0
    }
    UIAnimation::Instance->TransFontNum(t, from, to, 1, waitTime);
}
}  // namespace

void CarsView::UpdateCoinsWithAni(float waitTime) {
    if (PlayerManager* pm = PlayerManager::Instance) CountUp(txtPlayerCoins, pm->Coins(), waitTime);
}
void CarsView::UpdateTicWithAni(float waitTime) {
    if (PlayerManager* pm = PlayerManager::Instance) CountUp(txtPlayerTickets, pm->Tickets(), waitTime);
}
void CarsView::UpdateNosWithAni(float waitTime) {
    if (PlayerManager* pm = PlayerManager::Instance) CountUp(txtPlayerNos, pm->Nos(), waitTime);
}

void CarsView::OnBtnNextCarClick(bool isNext) {
    CarManager* cm = CarManager::Instance;
    // With no cars there is nothing to step to, and the selection below is used without a null
    // check.
    if (!cm || cm->cars.empty()) return;
    // The selection changes before ShowCar, which paints and stores currentColor from the selected
    // car.
    cm->currentCar = isNext ? cm->GetNextCar() : cm->GetPreCar();
    ShowCar(cm->currentCar->id, cm->currentCar);
    cm->currentColor = cm->currentCar->color;
    menu::Sound(MusicName::car);
}

// Payment comes before the unlock, so a refused purchase leaves the car locked and offers the
// missing currency instead.
void CarsView::OnBtnBuyCar() {
    Car* car = menu::CurrentCar();
    PlayerManager* pm = PlayerManager::Instance;
    if (!car || !pm) return;
    if (car->coinsOrDia) {
        if (!pm->GetCoins(car->price)) {
            menu::AskToBuy("Coins", 2);
            menu::Sound(MusicName::wrong);
            return;
        }
        UpdateCoins();
    } else {
        if (!pm->GetTickets(car->price)) {
            menu::AskToBuy("Diamond", 0);
            menu::Sound(MusicName::wrong);
            return;
        }
        UpdateTickets();
    }
    // The light is handed over as a Ref because the player can browse on, destroying this model,
    // while the routine is still waiting.
    if (GameObject* display = CurrCarObj.get())
        if (GameObject* light = display->Find("Light")) StartRoutine(FlashLight(Ref<GameObject>(light)));
    car->SetLocked(false);
    SetLock(false);
    // The rating prompt appears once, at the first purchase of a car whose rate is not C. The flag
    // is set even when there is no template to show.
    if (car->carRate != CarLevel::C && !pm->Frist_unlocked_level_c()) {
        if (GameObject* tmpl = Rate.get())
            if (GameObject* prompt = Instantiate(tmpl, UIRoot.get())) {
                prompt->SetActive(true);
                prompt->transform()->SetLocalPosition({1, 1, 1});
                prompt->transform()->SetLocalScale({1, 1, 1});
            }
        pm->SetFrist_unlocked_level_c(true);
    }
    menu::Toast(TextFormat::Format(menu::Text(TextTag::MessageOneParameter_car_unlocked), {car->carname}));
    menu::Sound(MusicName::unlock);
}

// Five switches, 0.1 seconds apart, go off, on, off, on, off, so the light ends dark after about
// half a second. It stops early if the light's object has gone.
Routine CarsView::FlashLight(Ref<GameObject> light) {
    bool on = false;
    for (int i = 0; i < 5; ++i) {
        co_await Seconds(0.1f);
        GameObject* g = light.get();
        if (!g) co_return;
        g->SetActive(on);
        on = !on;
    }
}

// The lock is tested again here, although SetLock hides this button for a locked car, because
// other panels show the button again when they close.
void CarsView::OnBtnNextClick() {
    Car* car = menu::CurrentCar();
    if (!car || car->Locked()) {
        menu::Toast(TextTag::Message_Pls_unlock_the_car_firstly);
        menu::Sound(MusicName::wrong);
        return;
    }
    menu::Sound(MusicName::click);
    // The garage is put away, model included, before the map takes over.
    HidePanel();
    if (MapView* mv = MapView::Instance) mv->ShowPanel();
}

// Closes one layer per press, in a fixed order: wheel, paint panel, camera tour, then the garage
// itself. If none of these returns, the upgrade panel is open and the end of the method closes it.
void CarsView::OnBtnBackClick() {
    DragCamera* d = dragCamera.get();
    if (Bonus* b = Bonus::Instance; b && b->IsShown()) {
        // OnBtnBonusClick hid the car stand, so it must be shown again when the wheel is closed
        // from here.
        if (Transform* p = CarPos.get()) p->gameObject()->SetActive(true);
        b->Hide();
        if (d) d->CanWander(true);
        return;
    }
    if (ColorOpen()) {
        // The panel is known to be open, so the toggle closes it and also drops an unbought
        // preview.
        OnBtnColorClick();
        return;
    }
    if (!UpOpen()) {
        // While the camera reports that it can wander, the press ends the tour and goes no
        // further; the garage is left when that answer is false.
        if (d && d->CanWander()) {
            d->OutCameraWander();
            return;
        }
        if (GameObject* car = CurrCarObj.get()) Destroy(car);
        CurrCarObj.Reset();
        if (GameObject* r = UIRoot.get()) r->SetActive(false);
        if (MenuView* mv = MenuView::Instance) mv->ShowPanel();
        menu::Sound(MusicName::click);
        return;
    }
    menu::Sound(MusicName::click);
    SetShown(btnGetFree, true);
    SetShown(btnNext, true);
    HideUp();
    if (d) d->CanWander(true);
    if (CameraRotate* c = cameraRotate.get()) c->ClearTarget();
}

// The car stand is hidden and wandering stopped while the wheel is up. Both closing paths,
// OnBonusBtnClose and the back button, undo the two.
void CarsView::OnBtnBonusClick() {
    menu::Sound(MusicName::click);
    if (Transform* p = CarPos.get()) p->gameObject()->SetActive(false);
    if (Bonus* b = Bonus::Instance) b->Show();
    if (DragCamera* d = dragCamera.get()) d->CanWander(false);
}

// Reached from outside through GarageHooks::closeWheel, which lets the wheel close itself without
// knowing this screen.
void CarsView::OnBonusBtnClose() {
    if (Transform* p = CarPos.get()) p->gameObject()->SetActive(true);
    if (Bonus* b = Bonus::Instance) b->Hide();
    if (DragCamera* d = dragCamera.get()) d->CanWander(true);
}

void CarsView::OnBtnSetClick() {
    if (SetView* s = SetView::Instance) s->ShowSeting();
    menu::Sound(MusicName::click);
    // Wandering stays off until the settings screen calls resumeGarageCamera, set in OnCreate.
    if (DragCamera* d = dragCamera.get()) d->CanWander(false);
}

void CarsView::OnBtnShowSignClick() {
    if (Sign* s = MenuSign()) s->ShowSign();
    menu::Sound(MusicName::click);
}

// Clears the controls off the screen for the tour. The drag camera moves to the end of the sibling
// order here, and ExitCameraWander moves it back to the front.
void CarsView::EnterCameraWander() {
    menu::Activate(imgBottom, false);
    SetArrows(false);
    SetShown(btnNext, false);
    SetShown(btnGetFree, false);
    SetShown(btnBonus, false);
    menu::Activate(top, false);
    menu::Activate(UpGradePoint, false);
    if (DragCamera* d = dragCamera.get()) d->transform()->SetAsLastSibling();
}

void CarsView::ExitCameraWander() {
    menu::Activate(imgBottom, true);
    SetShown(btnBonus, true);
    SetArrows(true);
    SetShown(btnNext, true);
    SetShown(btnGetFree, true);
    menu::Activate(top, true);
    if (DragCamera* d = dragCamera.get()) d->transform()->SetAsFirstSibling();
}

// ---------------------------------------------------------------- free rewards

void CarsView::EndTourAndBlock() {
    if (DragCamera* d = dragCamera.get()) {
        d->OutCameraWander();
        d->CanWander(false);
    }
}

// Nothing is paid at the press: the coins are added in the callback handed to AppManager, which
// does nothing if the garage has gone by then.
void CarsView::OnBtnGetCoinsClick() {
    EndTourAndBlock();
    Ref<CarsView> self(this);
    AppManager::WatchVedio_Freecoins(
        [self] {
            if (CarsView* c = self.get()) c->GetFreeCoins();
        },
        3);
}

void CarsView::OnBtnGetDiamondClick() {
    EndTourAndBlock();
    Ref<CarsView> self(this);
    AppManager::WatchVedio_Freecoins(
        [self] {
            if (CarsView* c = self.get()) c->GetFreeDiamond();
        },
        5);
}

void CarsView::OnBtnGetNosClick() {
    Ref<CarsView> self(this);
    AppManager::WatchVedio_Freecoins(
        [self] {
            if (CarsView* c = self.get()) c->GetFreeNOS();
        },
        4);
}

// The amount added and the amount in the message come from the same constant, so they stay equal
// when it is changed. The balance is raised before the counter is rewritten.
void CarsView::GetFreeCoins() {
    if (PlayerManager* pm = PlayerManager::Instance) pm->AddCoins(kFreeCoins);
    UpdateCoins();
    menu::Toast(menu::Text(TextTag::Get) + std::to_string(kFreeCoins) + menu::Text(TextTag::Coin));
}

void CarsView::GetFreeDiamond() {
    if (PlayerManager* pm = PlayerManager::Instance) pm->AddTickets(kFreeDiamonds);
    UpdateTickets();
    menu::Toast(menu::Text(TextTag::Get) + std::to_string(kFreeDiamonds) + menu::Text(TextTag::Diamond));
}

void CarsView::GetFreeNOS() {
    if (PlayerManager* pm = PlayerManager::Instance) pm->AddNos(kFreeNos);
    UpdateNos();
    menu::Toast(menu::Text(TextTag::Get) + std::to_string(kFreeNos) + menu::Text(TextTag::Free_nos));
}

// Starts the video at once when one is ready. Otherwise it shows the loading overlay and lets
// FreeCoinsWait look for one over the next few seconds.
void CarsView::OnBtnGetFreeClick() {
    Ref<CarsView> self(this);
    auto pay = [self] {
        if (CarsView* c = self.get()) c->GetFreeCoins();
    };
    if (AppManager::HasRewardVideo()) {
        EndTourAndBlock();
        AppManager::WatchVedio_Freecoins(pay, 1);
        return;
    }
    // A second press during the countdown would reset FiveSeconds and start another routine on the
    // same counter.
    if (waiting_) return;  // already counting
    FiveSeconds = 5;
    menu::Activate(Loading, true);
    waiting_ = StartRoutine(FreeCoinsWait());
}

// The counter drops before it is shown, so from 5 the player sees 4, 3, 2, 1, 0. Each of these
// five steps looks for a video, the first without delay, and the wait gives up after about five
// seconds.
Routine CarsView::FreeCoinsWait() {
    while (true) {
        --FiveSeconds;
        if (FiveSeconds < 0) break;
        menu::Write(TimeCounter, std::to_string(FiveSeconds));
        if (AppManager::HasRewardVideo()) {
            if (DragCamera* d = dragCamera.get()) {
                d->OutCameraWander();
                d->time = 0;
                d->canWander = false;
            }
            Ref<CarsView> self(this);
            AppManager::WatchVedio_Freecoins(
                [self] {
                    if (CarsView* c = self.get()) c->GetFreeCoins();
                },
                1);
            break;
        }
        co_await Seconds(1);
    }
    // Both ways out of the loop arrive here. If waiting_ were not reset, OnBtnGetFreeClick would
    // take the countdown as still running and ignore further presses.
    menu::Activate(Loading, false);
    waiting_ = {};
}

}  // namespace apex
