/*
 * Runs the main menu of the garage scene, along with the exit confirmation, a promotion popup and
 * the rating prompt. OnCreate connects the buttons and the back key; Start then sets the language,
 * resets the race configuration and calls ShowPanel. ShowPanel reads GameMgr::bp to decide whether
 * the player lands on the menu, in the garage or on the map. The moves to those other panels run
 * as short routines, which look up the target panel only after their wait. Hiding the menu
 * switches off UIRoot alone, so routines on the menu's own object carry on.
 */
#include "screens/menu/menu_view.h"

#include <cmath>

#include "ads/ads_control.h"
#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "core/game_context.h"
#include "core/player_manager.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/ui/canvas.h"
#include "progression/car_manager.h"
#include "race/game_mgr.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/map_view.h"
#include "screens/menu/menu_back.h"
#include "screens/menu/menu_common.h"
#include "settings/set_manager.h"
#include "ui/text_luanger_manager.h"

namespace apex {

namespace {
// Serves as both the key and the stored value; OnBtnPlayClick tests only whether the key exists.
constexpr const char* kFirstPlay = "firstPlay";

void ShowObject(const Ref<Button>& b, bool on) {
    if (Button* p = b.get()) p->gameObject()->SetActive(on);
}
}  // namespace

// The base class's fields are visited first. Each key is plain text, so renaming a member does not
// rename its key, and the compiler does not check that the two agree.
void MenuView::Fields(FieldVisitor& v) {
    PanelBase<MenuView>::Fields(v);
    v("btnMore", btnMore);
    v("btnPlay", btnPlay);
    v("btnExit", btnExit);
    v("btnOpenWeb", btnOpenWeb);
    v("btnShare", btnShare);
    v("btnRate", btnRate);
    v("btnSelecteLanguage", btnSelecteLanguage);
    v("btnGuide", btnGuide);
    v("imgGuideNew", imgGuideNew);
    v("btnLgGerman", btnLgGerman);
    v("btnLgFrench", btnLgFrench);
    v("btnLgSpainish", btnLgSpainish);
    v("btnLgArabic", btnLgArabic);
    v("btnLgRussian", btnLgRussian);
    v("btnLgPortuguese", btnLgPortuguese);
    v("btnLgJapanese", btnLgJapanese);
    v("btnLgKorean", btnLgKorean);
    v("btnLgEnglish", btnLgEnglish);
    v("imgCurrentLanguage", imgCurrentLanguage);
    v("imgLanguages", imgLanguages);
    v("txtTapToPlay", txtTapToPlay);
    v("messageWindow", messageWindow);
    v("sign", sign);
    v("dragCamera", dragCamera);
    v("carpos", carpos);
    v("carclone", carclone);
    v("webAddress", webAddress);
}

// The result is either 0 or 1, with nothing in between. A height of zero or less returns 1 before
// the division. The casts matter: 1920 / 1080 in integers would be 1 instead of about 1.78.
float MenuView::MatchFor(int width, int height) {
    if (height <= 0) return 1;
    return static_cast<float>(width) / static_cast<float>(height) < kWideRatio ? 0.f : 1.f;
}

void MenuView::OnCreate() {
    PanelBase<MenuView>::OnCreate();
    TextLuangerManager::Clear();
    if (Image* l = imgLanguages.get()) l->gameObject()->SetActive(false);
    RegisterBtn(btnMore, RegisterNull([this] { OnBtnMoreClick(); }));
    RegisterBtn(btnExit, RegisterNull([this] { OnBtnExitClick(); }));
    RegisterBtn(btnOpenWeb, RegisterNull([this] {
                    if (!webAddress.empty()) Device::OpenURL(webAddress);
                }));
    RegisterBtn(btnSelecteLanguage, RegisterNull([this] { OnBtnSelecteLanguageClick(); }));
    RegisterBtn(btnPlay, RegisterNull([this] { OnBtnPlayClick(); }));
    RegisterBtn(btnGuide, RegisterNull([this] { OnBtnGuideClick(); }));
    // One handler serves all the language buttons; the third argument of RegisterBtn supplies the
    // language for each of them.
    const RegisterButtonLanguage change = [this](LanguageType lt) { ChangeLanguage(lt); };
    RegisterBtn(btnLgGerman, change, LanguageType::German);
    RegisterBtn(btnLgFrench, change, LanguageType::French);
    RegisterBtn(btnLgSpainish, change, LanguageType::Spainish);
    RegisterBtn(btnLgArabic, change, LanguageType::Arabic);
    RegisterBtn(btnLgRussian, change, LanguageType::Russian);
    RegisterBtn(btnLgPortuguese, change, LanguageType::Portuguese);
    RegisterBtn(btnLgJapanese, change, LanguageType::Chinese);  // this entry stands for Chinese
    RegisterBtn(btnLgKorean, change, LanguageType::Korean);
    RegisterBtn(btnLgEnglish, change, LanguageType::English);
    RegisterBtn(btnRate, RegisterNull([] { AppManager::RateGame(); }));
    RegisterBtn(btnShare, RegisterNull([] { AppManager::ShareOther(); }));
    if (MessageWindow* w = messageWindow.get()) w->Init();
    // The subscription is kept in a member because a local one would end with this method, and the
    // back key must work while the menu lives.
    backKey_ = menu::SubscribeGarageBack();
    if (Canvas* c = ui::RootCanvasOf(*gameObject()))
        c->matchWidthOrHeight = MatchFor(Screen::width(), Screen::height());
}

void MenuView::Start() {
    // The calendar reads the clock here, once every object of the scene exists.
    if (Sign* s = sign.get()) s->Init();
    // Every entry to the garage starts in Chinese; the list is not opened for it.
    ApplyLanguage(LanguageType::Chinese);
    menu::Sound(MusicName::click);
    // The reset comes before ShowPanel, so it is done before any other panel can be opened from
    // here.
    if (GameContext* ctx = GameContext::gameContext)
        if (ctx->gameConfig) ctx->gameConfig->Reset();
    ShowPanel();
    ShowObject(btnShare, false);
    ShowObject(btnRate, false);
    ShowObject(btnOpenWeb, false);
}

// On every path except Normal this method leaves UIRoot as it is and only schedules another panel.
// The display car is also made only on the Normal path.
void MenuView::ShowPanel() {
    UpdateImgLanguage();
    // Puts time back to normal speed, whatever scale was in force before the garage was entered.
    Time::SetTimeScale(1);
    switch (GameMgr::bp) {
        // The braces are required: cm is initialised inside this case, and a jump to a later label
        // may not cross that initialisation.
        case BackPanel::Normal: {
            if (GameObject* r = UIRoot.get()) r->SetActive(true);
            AppManager::GameStart();
            if (DragCamera* d = dragCamera.get()) d->CameraWander();
            CarManager* cm = CarManager::Instance;
            if (cm && cm->currentCar) carclone = menu::MakeDisplayCar(cm->currentCar->id, carpos.get());
            break;
        }
        // The current car is advanced first and the case then falls through, so the garage opens
        // with the next car already selected.
        case BackPanel::NextCar:
            if (CarManager* cm = CarManager::Instance) cm->currentCar = cm->GetNextCar();
            [[fallthrough]];
        case BackPanel::Cars:
        case BackPanel::CarUP:
        case BackPanel::Gift:
            StartRoutine(ToGarage(0.5f));
            break;
        case BackPanel::Map:
            StartRoutine(ToMap());
            break;
    }
}

Routine MenuView::ToGarage(float delay) {
    co_await Seconds(delay);
    if (CarsView* cv = CarsView::Instance) cv->ShowPanel();
}

// The one-frame wait lets the current round of start-up calls finish before the map panel is asked
// to show itself.
Routine MenuView::ToMap() {
    co_await NextFrame();
    if (MapView* mv = MapView::Instance) mv->ShowPanelSelectedMap();
}

void MenuView::HidePanel() {
    if (GameObject* r = UIRoot.get()) r->SetActive(false);
}

void MenuView::OnBtnGuideClick() {
    if (Button* b = btnGuide.get()) b->interactable = false;  // one load per tap
    menu::Sound(MusicName::start);
    SceneManager::LoadScene("Guide");
}

// Until the tutorial is done its button wears a badge and breathes, in real time.
void MenuView::Update() {
    Button* b = btnGuide.get();
    if (!b) return;
    // Without a PlayerManager this is false, so the badge is hidden and the button keeps its
    // normal size.
    const bool fresh = PlayerManager::Instance && !PlayerManager::Instance->GuideEd();
    if (GameObject* badge = imgGuideNew.get()) badge->SetActive(fresh);
    // The scale swings between 0.95 and 1.05, and one full breath takes 2π / 5, about 1.26
    // seconds. Unscaled time keeps it moving whatever the time scale is.
    const float s = fresh ? 1.f + 0.05f * std::sin(Time::unscaledTime() * 5.f) : 1.f;
    b->transform()->SetLocalScale(Vector3(s, s, 1));
}

// Starts two timers at once: after 0.2 seconds PlayLater swaps the display car for the garage
// panel, and after 0.5 seconds UnlockPlay makes the button usable again. The button is locked
// before either starts, so a quick second tap cannot schedule the switch twice.
void MenuView::OnBtnPlayClick() {
    SetManager* sm = SetManager::Instance;
    Log::Info("language ", sm ? static_cast<int>(sm->Language()) : -1);
    Log::Info("camera ", sm ? sm->CameraType() : -1);
    if (Button* b = btnPlay.get()) b->interactable = false;
    StartRoutine(UnlockPlay());
    menu::Sound(MusicName::start);
    HidePanel();
    if (DragCamera* d = dragCamera.get()) d->OutCameraWander();
    // The menu root is hidden now; the routine runs on the menu's own object.
    StartRoutine(PlayLater());
    PlatformPrefs& prefs = PlatformPrefs::Instance();
    // The first press ever finds no key, stores it and shows no interstitial; later presses find
    // the key and request one.
    if (prefs.HasKey(kFirstPlay)) {
        if (AdsControl* ads = AdsControl::Instance) ads->ShowInterstitial(1);
    } else {
        prefs.Set(kFirstPlay, std::string(kFirstPlay));
    }
}

Routine MenuView::UnlockPlay() {
    co_await Seconds(0.5f);
    if (Button* b = btnPlay.get()) b->interactable = true;
}

Routine MenuView::PlayLater() {
    co_await Seconds(0.2f);
    // The menu's copy of the car goes before the garage panel opens, and the reference is cleared
    // so that nothing here keeps pointing at a destroyed object.
    if (GameObject* car = carclone.get()) Destroy(car);
    carclone.Reset();
    if (CarsView* cv = CarsView::Instance) cv->ShowPanel();
}

// This does not quit by itself. It passes ExitMenu a callback that opens the ShareView panel,
// where the Yes button calls Device::Quit.
void MenuView::OnBtnExitClick() {
    menu::Sound(MusicName::click);
    AppManager::ExitMenu([] {
        if (ShareView* s = ShareView::Instance) s->ShowPanel();
    });
}

void MenuView::OnBtnMoreClick() { AppManager::MoreGame(); }

// This is a toggle, so the same call opens and closes the list. The language button, the back key
// and ChangeLanguage all use it.
void MenuView::OnBtnSelecteLanguageClick() {
    if (Image* l = imgLanguages.get()) l->gameObject()->SetActive(!l->gameObject()->activeSelf());
    menu::Sound(MusicName::click);
}

// The language is stored before the flags are refreshed, because UpdateImgLanguage reads it back
// from SetManager. Start calls this method directly since it leaves the list alone.
void MenuView::ApplyLanguage(LanguageType lt) {
    if (SetManager* sm = SetManager::Instance) sm->Language(lt);
    UpdateImgLanguage();
}

// Meant for a tap inside the open list, where the toggle closes it. Called while the list is
// closed, it would open it.
void MenuView::ChangeLanguage(LanguageType lt) {
    ApplyLanguage(lt);
    OnBtnSelecteLanguageClick();
}

// Returns null when the language has no case here or its button is not set; UpdateImgLanguage
// handles both in the same way.
Button* MenuView::LanguageButton(LanguageType lt) const {
    switch (lt) {
        case LanguageType::English:
        case LanguageType::Chinese:
            return btnLgEnglish.get();
        case LanguageType::French:
            return btnLgFrench.get();
        case LanguageType::Spainish:
            return btnLgSpainish.get();
        case LanguageType::Portuguese:
            return btnLgPortuguese.get();
        case LanguageType::German:
            return btnLgGerman.get();
        case LanguageType::Russian:
            return btnLgRussian.get();
        case LanguageType::Arabic:
            return btnLgArabic.get();
        case LanguageType::Japanese:
            return btnLgJapanese.get();
        case LanguageType::Korean:
            return btnLgKorean.get();
    }
    return nullptr;
}

void MenuView::UpdateImgLanguage() {
    // Every flag goes back to white first, which clears the tint of the previously chosen language
    // without having to remember which one it was.
    for (const Ref<Button>* b : {&btnLgGerman, &btnLgFrench, &btnLgSpainish, &btnLgArabic, &btnLgRussian,
                                 &btnLgPortuguese, &btnLgJapanese, &btnLgKorean, &btnLgEnglish})
        if (Button* p = b->get())
            if (auto* img = p->GetComponent<Image>()) img->color = Color(1, 1, 1, 1);
    SetManager* sm = SetManager::Instance;
    Button* chosen = sm ? LanguageButton(sm->Language()) : nullptr;
    const bool known = chosen != nullptr;
    // With no matching button the English flag is shown as the current one, but it is not tinted
    // in the list because known stays false.
    if (!chosen) chosen = btnLgEnglish.get();
    Image* flag = chosen ? chosen->GetComponent<Image>() : nullptr;
    if (Image* cur = imgCurrentLanguage.get(); cur && flag) cur->sprite = flag->sprite;
    if (flag && known) flag->color = kSelectedFlag;
}

// ---------------------------------------------------------------- exit confirmation

void ShareView::Fields(FieldVisitor& v) {
    PanelBase<ShareView>::Fields(v);
    v("btnClose", btnClose);
    v("btnYes", btnYes);
    v("btnNo", btnNo);
    v("txtTitle", txtTitle);
}

void ShareView::OnCreate() {
    PanelBase<ShareView>::OnCreate();
    RegisterBtn(btnYes, RegisterNull([] { Device::Quit(); }));
    RegisterBtn(btnNo, RegisterNull([this] { HidePanel(); }));
    RegisterBtn(btnClose, RegisterNull([this] { HidePanel(); }));
}

// Yes and No are switched on each time because ShowPanelAndMore uses the same panel and leaves
// them hidden.
void ShareView::ShowPanel() {
    Show();
    ShowYesNo();
}
void ShareView::HidePanel() { Hide(); }
void ShareView::ShowPanelAndMore() {
    Show();
    HideYesNo();
}
void ShareView::ShowYesNo() {
    ShowObject(btnYes, true);
    ShowObject(btnNo, true);
}
void ShareView::HideYesNo() {
    ShowObject(btnYes, false);
    ShowObject(btnNo, false);
}

// ---------------------------------------------------------------- cross-promotion

void PopularizeView::Fields(FieldVisitor& v) {
    PanelBase<PopularizeView>::Fields(v);
    v("btnClose", btnClose);
    v("btnGame3", btnGame3);
    v("txtTgName", txtTgName);
    v("TGIcon", TGIcon);
    v("TGXc", TGXc);
    v("icons", icons);
    v("xcs", xcs);
    v("tgNane", tgNane);
}

void PopularizeView::OnCreate() {
    PanelBase<PopularizeView>::OnCreate();
    RegisterBtn(btnClose, RegisterNull([this] { Hide(); }));
    RegisterBtn(btnGame3, RegisterNull([this] { OnBtnGame3Click(); }));
}

void PopularizeView::ShowPanel() {
    GameMgr* gm = GameMgr::Instance;
    if (!gm) return;
    // The count rises on every call that gets this far, even if there are no icons to show.
    // Starting from 0, calls one to three may show the popup and the fourth stops at 4 > 3.
    if (++gm->tgcount > 3) return;
    if (icons.empty()) return;
    Show();
    index = Random::Int(0, static_cast<int>(icons.size()) - 1);
    if (Image* i = TGIcon.get()) i->sprite = icons[index];
    // The index is drawn from the size of icons alone, so the other two lists are checked
    // separately. If one is shorter, its widget keeps what it showed before.
    if (Image* x = TGXc.get(); x && index < static_cast<int>(xcs.size())) x->sprite = xcs[index];
    if (Text* t = txtTgName.get(); t && index < static_cast<int>(tgNane.size())) t->text = tgNane[index];
}

// Replaces the base method for calls made on this class, adding the click sound; the close
// button's handler comes through here.
void PopularizeView::Hide() {
    PanelBase<PopularizeView>::Hide();
    menu::Sound(MusicName::click);
}

// ---------------------------------------------------------------- rate prompt

void RatePanel::Awake() {
    if (Button* c = btnCanel.get())
        c->onClick.AddListener([this] {
            Destroy(gameObject());
            menu::Sound(MusicName::confirm);
        });
    if (Button* r = btnRate.get())
        r->onClick.AddListener([this] {
            Destroy(gameObject());
            AppManager::RateGame();
        });
}

}  // namespace apex
