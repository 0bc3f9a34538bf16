/*
 * Runs the sign-in calendar, which pays one reward per calendar day until kDays are claimed. The
 * stored count signNum and the date lastSign decide everything; canSign is worked out from them
 * and the device clock. Init loads them once, and ShowSign draws the tiles and either offers the
 * claim button or starts a routine that waits for the next day. A click pays directly or opens an
 * offer whose two actions pay once or double. Each successful claim grants the day first and then
 * passes through SignUpdate, which moves the calendar on, stores it and closes the window.
 */
#include "rewards/sign.h"

#include <cstdio>
#include <variant>

#include "ads/ads_control.h"
#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "core/player_manager.h"
#include "core/prefs_store.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/prefs/platform_prefs.h"
#include "progression/car_manager.h"
#include "rewards/garage_hooks.h"
#include "rewards/rewards_texts.h"
#include "rewards/rewards_ui.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
// Stands in for date keys that are not stored. For a new player this reads as a claim long ago, so
// the first day is open at once.
constexpr int kDefaultDate[6] = {2018, 10, 16, 10, 30, 5};
// The order year to second is shared with kDefaultDate and the parts arrays below, which are all
// matched by index.
const std::string* DateKeys() {
    static const std::string keys[6] = {Sign::Year, Sign::Month, Sign::Day, Sign::Hour, Sign::Minute, Sign::Second};
    return keys;
}
}  // namespace

// Counts full spans of 24 hours, not calendar days: from 22:00 to 09:00 the next morning is 0.
int64_t SignRule::WholeDays(const DateTime& from, const DateTime& to) {
    return (to.unixSeconds - from.unixSeconds) / 86400;  // C++ division truncates toward zero
}

// Refuses only within the same day of the same month. After a claim on 16 October at 10:30, 23:00
// that day is refused and 00:10 on the 17th is allowed. The day count lets the same date a year
// later through, as 365 is above 1.
bool SignRule::CanClaim(const DateTime& last, const DateTime& now) {
    return !(WholeDays(last, now) <= 1 && now.day == last.day && now.month == last.month);
}

DateTime SignRule::LoadLastSign() {
    int parts[6];
    std::string fault;
    for (int i = 0; i < 6; ++i) {
        const std::string& key = DateKeys()[i];
        auto v = PlatformPrefs::Instance().Get(key);
        // The type is tested before GetInt reads the value. An absent key is no fault and takes
        // its default.
        if (v && !std::holds_alternative<int32_t>(*v)) {
            fault = "\"" + key + "\" holds " + PlatformPrefs::ToText(*v) + ", not a whole number";
            break;
        }
        parts[i] = PrefsStore::GetInt(key, kDefaultDate[i]);
    }
    DateTime t;
    // The loop stops at the first fault and leaves the later parts unset, so they may be read only
    // when there was none.
    if (fault.empty()) {
        char text[96];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts[0], parts[1], parts[2], parts[3],
                      parts[4], parts[5]);
        // The year is limited to four digits to fit the format; whether the rest forms a real date
        // is left to Parse.
        if (parts[0] < 1 || parts[0] > 9999 || !DateTime::Parse(text, t))
            fault = std::string("\"") + text + "\" is not a date";
    }
    if (fault.empty()) return t;
    // Treated as claimed today: the next calendar day claims as usual and no day is paid twice.
    const DateTime now = Device::Now();
    Log::Error("Sign: the stored sign-in date is damaged (", fault, "); counting the last claim as ", now.ToString());
    // Storing the replacement lets the next load find a readable date, so the wait does not start
    // afresh at each launch.
    StoreLastSign(now);
    return now;
}

void SignRule::StoreLastSign(const DateTime& t) {
    const int parts[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int i = 0; i < 6; ++i) PrefsStore::SetInt(DateKeys()[i], parts[i]);
}

// Returns a count from 0 to kDays whatever is stored, for example 0 for -2. The corrected value is
// not written back here; the next claim stores a new one.
int SignRule::LoadSignNum() {
    auto v = PlatformPrefs::Instance().Get(Sign::SIGNNUM);
    if (v && !std::holds_alternative<int32_t>(*v)) {
        Log::Error("Sign: \"SIGNNUM\" holds ", PlatformPrefs::ToText(*v), ", not a number of days; reading 0");
        return 0;
    }
    const int n = PrefsStore::GetInt(Sign::SIGNNUM, 0);
    if (n < 0 || n > kDays) {
        const int c = n < 0 ? 0 : kDays;
        Log::Error("Sign: \"SIGNNUM\" is ", n, ", outside 0..", kDays, "; reading ", c);
        return c;
    }
    return n;
}

// Days count from 0. The table ends at day 5, since the car day is handled in Grant; other days
// give zero coins.
SignDayReward Sign::DayReward(int day) {
    static constexpr SignDayReward table[6] = {{RewardType::Nos, 5},      {RewardType::Coins, 6000},
                                               {RewardType::Diamond, 10}, {RewardType::Nos, 10},
                                               {RewardType::Diamond, 20}, {RewardType::Coins, 24000}};
    if (day < 0 || day > 5) return {RewardType::Coins, 0};
    return table[day];
}

void Sign::Fields(FieldVisitor& v) {
    v("UIRoot", UIRoot);
    v("btnSign", btnSign);
    v("btnClose", btnClose);
    v("btnSignShowNotice", btnSignShowNotice);
    v("btnSignEntry", btnSignEntry);
    v("waitNotice", waitNotice);
    v("doneNotice", doneNotice);
    v("tiles", tiles);
    v("Geteds", Geteds);
    v("Locked", Locked);
    v("RewardPlayScene", RewardPlayScene);
    v("signNum", signNum);
    v("canSign", canSign);
    v("currentSign", currentSign);
}

void Sign::Awake() { Instance = this; }

// The main menu calls Init when it is created; without one the calendar starts itself.
void Sign::Start() { Init(); }

void Sign::OnDestroy() {
    // Clears the pointer only if it is still this calendar, so a newer one that has taken over
    // keeps it.
    if (Instance == this) Instance = nullptr;
}

void Sign::Init() {
    // Init is reached from Start and from ShowSign, in either order. The guard keeps the listeners
    // from being added twice and keeps a late Start from closing a calendar already open.
    if (inited_) return;
    inited_ = true;
    lastSign = SignRule::LoadLastSign();
    signNum = SignRule::LoadSignNum();
    if (Button* b = btnSign.get()) b->onClick.AddListener([this] { OnBtnSignClick(); });
    if (Button* b = btnClose.get()) b->onClick.AddListener([this] { OnBtnCloseClick(); });
    if (GameObject* r = UIRoot.get()) r->SetActive(false);
    canSign = signNum < SignRule::kDays && SignRule::CanClaim(lastSign, Device::Now());
    ApplyGarageMarks();
}

// The garage may hand over its objects before or after Init. Earlier they are only kept, and Init
// applies the marks; later they are marked at once.
void Sign::AttachGarage(GameObject* signButton, GameObject* notice) {
    btnSignEntry.Reset(signButton);
    btnSignShowNotice.Reset(notice);
    if (inited_) ApplyGarageMarks();
}

void Sign::ApplyGarageMarks() {
    if (GameObject* n = btnSignShowNotice.get()) n->SetActive(canSign);
    if (signNum >= SignRule::kDays)
        if (GameObject* b = btnSignEntry.get()) b->SetActive(false);
}

bool Sign::IsShown() const {
    GameObject* r = UIRoot.get();
    return r && r->activeSelf();
}

void Sign::ShowSign() {
    // Opening may come before Start, and everything below needs the stored state.
    Init();
    GarageHooks::CameraFollowsDrags(false);
    if (GameObject* r = UIRoot.get()) r->SetActive(true);
    StopRoutine(waiting_);
    waiting_ = {};
    ShowClaimButton(false);
    // Worked out again at each opening, because the day may have changed since Init.
    canSign = signNum < SignRule::kDays && SignRule::CanClaim(lastSign, Device::Now());
    DrawTiles(true);
    // With all days claimed or an offer still open the claim button stays hidden.
    if (signNum > SignRule::kCarDay || offerOpen_) return;
    ShowClaimButton(true);
    // Within 24 hours of the last claim the routine decides. If midnight has passed, its first
    // check succeeds and the button returns without a wait; otherwise it asks the clock again each
    // second.
    if (SignRule::WholeDays(lastSign, Device::Now()) <= 0) {
        ShowClaimButton(false);
        waiting_ = StartRoutine(UpdateTime());
    }
}

Routine Sign::UpdateTime() {
    while (!SignRule::CanClaim(lastSign, Device::Now())) co_await RealSeconds(1.f);
    canSign = signNum < SignRule::kDays;
    // An offer opened in the meantime owns the claim, so the button must not come back under it.
    if (!canSign || offerOpen_) co_return;
    ShowClaimButton(true);
    DrawTiles(false);
    ApplyGarageMarks();
}

Routine Sign::TurnTile(Ref<Transform> tile, float wait) {
    // At 90 degrees the tile is seen edge-on, so it stays out of sight until its turn.
    if (Transform* t = tile.get()) t->SetLocalEulerAngles({0, 90, 0});
    co_await Seconds(wait);
    float timer = 0;
    const float turn = 0.2f;
    while (true) {
        co_await NextFrame();
        timer += Time::deltaTime();
        Transform* t = tile.get();
        // The reference is looked up each frame, as the tile may be destroyed while the routine
        // waits.
        if (!t) co_return;
        const float k = timer >= turn ? 1.f : timer / turn;
        // The angle falls from 90 to 0 in 0.2 s: after 0.05 s, k is 0.25 and the angle 67.5.
        t->SetLocalEulerAngles({0, 90 * (1 - k), 0});
        if (k >= 1) co_return;
    }
}

// With signNum 2 and canSign true, tiles 0 and 1 are marked as taken, tile 2 is unlocked and the
// rest are locked. With canSign false, tile 2 is locked too.
void Sign::DrawTiles(bool animate) {
    for (int i = 0; i < SignRule::kDays; ++i) {
        if (i < static_cast<int>(Geteds.size()))
            if (Image* g = Geteds[i].get()) g->gameObject()->SetActive(i < signNum);
        const bool open = i < signNum || (i == signNum && canSign);
        if (i < static_cast<int>(Locked.size()))
            if (Image* l = Locked[i].get()) l->gameObject()->SetActive(!open);
        if (animate && i < static_cast<int>(tiles.size()) && tiles[i])
            StartRoutine(TurnTile(tiles[i], 0.15f * static_cast<float>(i)));
    }
}

// Shows one of three things: the claim button, the wait notice, or the done notice once all days
// are claimed.
void Sign::ShowClaimButton(bool on) {
    if (Button* b = btnSign.get()) b->gameObject()->SetActive(on);
    const bool complete = signNum >= SignRule::kDays;
    if (GameObject* w = waitNotice.get()) w->SetActive(!on && !complete);
    if (GameObject* d = doneNotice.get()) d->SetActive(!on && complete);
}

void Sign::OnBtnSignClick() {
    if (offerOpen_ || signNum >= SignRule::kDays) return;
    if (!SignRule::CanClaim(lastSign, Device::Now())) {
        // A claim button left up across a clock change: refuse, never pay the day twice.
        UISound::Play(MusicName::wrong);
        ShowClaimButton(false);
        return;
    }
    // The doubling offer needs a video and a day from 0 to 5; otherwise the click claims the plain
    // reward.
    if (!AppManager::HasRewardVideo() || signNum > 5) {
        GetArardAndUplastSign();
        return;
    }
    RewardPanel* panel = RewardPanel::Open(RewardPlayScene.get(), gameObject());
    if (!panel) {
        GetArardAndUplastSign();
        return;
    }
    // Set before the offer gets its actions. It blocks further clicks and keeps UpdateTime from
    // showing the button; both claim paths clear it.
    offerOpen_ = true;
    ShowClaimButton(false);
    // ShowClaimButton(false) has just turned the wait notice on, but this day is still being
    // claimed.
    if (GameObject* w = waitNotice.get()) w->SetActive(false);
    // The offer shows the day being claimed; either of its paths claims that day once.
    const SignDayReward r = DayReward(signNum);
    Ref<Sign> self(this);
    panel->Init(
        RewardPanelInPanel::SignPanel, r.kind, r.amount,
        [self] {
            if (Sign* s = self.get()) s->GetSignDoubleReward();
        },
        [self] {
            if (Sign* s = self.get()) s->GetArardAndUplastSign();
        });
}

// Gives one day's reward without moving the calendar. times scales amounts only: day 1 with times
// 2 gives 12000 coins, while the car ignores it.
void Sign::Grant(int day, int times) {
    PlayerManager* pm = PlayerManager::Instance;
    if (day == SignRule::kCarDay) {
        CarManager* cm = CarManager::Instance;
        if (cm && SignRule::kCarId < static_cast<int>(cm->cars.size())) cm->UnLockedOneCar(SignRule::kCarId);
        RewardsUI::Toast(TextLuangerManager::GetStringByTag(TextTag::Log_in_7_days_to_get_Vortex));
        return;
    }
    if (!pm || day < 0 || day > 5) return;
    const SignDayReward r = DayReward(day);
    const int amount = r.amount * times;
    switch (r.kind) {
        case RewardType::Nos:
            pm->AddNos(amount);
            RewardsUI::Toast(RewardsText::Format(RewardsText::AddNos, amount));
            break;
        case RewardType::Coins:
            pm->AddCoins(amount);
            RewardsUI::Toast(RewardsText::Format(RewardsText::AddCoins, amount));
            break;
        case RewardType::Diamond:
            pm->AddTickets(amount);
            RewardsUI::Toast(
                RewardsText::Format(day == 4 ? RewardsText::AddDiamond : RewardsText::AddDiamonds, amount));
            break;
    }
}

void Sign::GetArardAndUplastSign() {
    if (signNum >= SignRule::kDays) {
        offerOpen_ = false;
        return;
    }
    if (signNum == SignRule::kCarDay) {
        CarManager* cm = CarManager::Instance;
        // This must be checked before Grant, which skips a missing car silently, and before
        // SignUpdate, which would count the day as claimed.
        if (!cm || SignRule::kCarId >= static_cast<int>(cm->cars.size())) {
            // The day stays open until a car 6 exists; the calendar never completes on nothing.
            Log::Error("Sign: there is no car ", SignRule::kCarId, " to give on the seventh day; the day stays open");
            UISound::Play(MusicName::wrong);
            offerOpen_ = false;
            return;
        }
    }
    // Grant reads signNum for the day to pay, so it must run before SignUpdate raises it.
    Grant(signNum, 1);
    if (AdsControl* ads = AdsControl::Instance) ads->ShowInterstitial(1);
    UISound::Play(MusicName::reward);
    SignUpdate();
}

// Pays twice the day's amount and, unlike the plain claim, asks for no interstitial.
void Sign::GetSignDoubleReward() {
    if (signNum > 5) {  // the car day is never doubled
        GetArardAndUplastSign();
        return;
    }
    Grant(signNum, 2);
    UISound::Play(MusicName::reward);
    SignUpdate();
}

void Sign::SignUpdate() {
    currentSign = signNum;
    // One reading of the clock serves as the last claim, the stored date and the time compared
    // below, so canSign comes out false until the date changes.
    const DateTime now = Device::Now();
    lastSign = now;
    signNum = signNum + 1;
    PrefsStore::SetInt(SIGNNUM, signNum);
    SignRule::StoreLastSign(now);
    canSign = signNum < SignRule::kDays && SignRule::CanClaim(lastSign, now);
    offerOpen_ = false;
    StopRoutine(waiting_);
    waiting_ = {};
    DrawTiles(false);
    // Comes after signNum is raised, so the last claim selects the done notice and earlier ones
    // the wait notice.
    ShowClaimButton(false);
    if (GameObject* r = UIRoot.get()) r->SetActive(false);
    GarageHooks::RefreshCounters();
    if (GameObject* n = btnSignShowNotice.get()) n->SetActive(canSign);
    // The calendar is closed, so the garage camera follows drags again.
    GarageHooks::CameraFollowsDrags(true);
}

// Closes without claiming. Stopping the wait is harmless, since ShowSign checks the clock again
// and starts a new one if needed.
void Sign::OnBtnCloseClick() {
    StopRoutine(waiting_);
    waiting_ = {};
    GarageHooks::RefreshCounters();
    if (GameObject* r = UIRoot.get()) r->SetActive(false);
    GarageHooks::CameraFollowsDrags(true);
}

}  // namespace apex
