/*
 * Runs a prize wheel from button press to pay-out. A paid click or a reward video's callback leads
 * to StartBonus, whose Spin routine turns the disc and hands the slot nearest the pointer to
 * GetAward. The prize is then paid at once, or offered for doubling through RewardPanel when a
 * video is loaded. isStart covers the spin and prizeOpen_ the wait for pay-out; no new spin is
 * accepted while either is set. A second component animates a decoration by turning and pulsing it
 * in turns.
 */
#include "rewards/bonus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "core/player_manager.h"
#include "core/prefs_store.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "rewards/garage_hooks.h"
#include "rewards/rewards_texts.h"
#include "rewards/rewards_ui.h"
#include "rewards/sign.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
// The index is the prize id and also the slot index in imgBonus, so the order here must follow the
// pictures on the disc: slot 3 pays 20 diamonds.
constexpr BonusPrize kPrizes[Bonus::kPrizeCount] = {
    {RewardType::Coins, 1500}, {RewardType::Coins, 3000}, {RewardType::Coins, 6000}, {RewardType::Diamond, 20},
    {RewardType::Diamond, 50}, {RewardType::Nos, 3},      {RewardType::Nos, 8},      {RewardType::Diamond, 5}};
// A later slot must be closer by more than this to win, which absorbs float noise. With slot 2 at
// 22.5 degrees and slot 3 at 22.4995, slot 2 keeps the prize.
constexpr float kTieDegrees = 1e-3f;
}  // namespace

BonusPrize Bonus::Prize(int id) {
    if (id < 0 || id >= kPrizeCount) {
        Log::Error("Bonus: prize ", id, " is outside the prize table (0..", kPrizeCount - 1, "); paying prize 0");
        return kPrizes[0];
    }
    return kPrizes[id];
}

void Bonus::Fields(FieldVisitor& v) {
    v("UIRoot", UIRoot);
    v("yuanpan", yuanpan);
    v("carviewBottom", carviewBottom);
    v("imgBonus", imgBonus);
    v("check", check);
    v("btnStart", btnStart);
    v("btnFreeChance", btnFreeChance);
    v("btnClose", btnClose);
    v("btnActives", btnActives);
    v("TimeCounter", TimeCounter);
    v("ac", ac);
    v("RewardPlayScene", RewardPlayScene);
    v("isStart", isStart);
    v("currentBonusId", currentBonusId);
    v("freeTimes", freeTimes);
    v("fiveMinute", fiveMinute);
}

void Bonus::Awake() {
    Instance = this;
    if (Button* b = btnStart.get()) b->onClick.AddListener([this] { OnBtnStartClick(); });
    if (Button* b = btnFreeChance.get()) b->onClick.AddListener([this] { OnBtnFreeChanceClick(); });
    if (static_cast<int>(imgBonus.size()) != kPrizeCount)
        Log::Error("Bonus: the disc shows ", imgBonus.size(), " prizes, the prize table has ", kPrizeCount,
                   "; a prize outside the table pays prize 0");
}

void Bonus::OnDestroy() {
    // Another wheel may have taken Instance since, and its pointer must survive this one's end.
    if (Instance == this) Instance = nullptr;
}

void Bonus::AttachGarage(GameObject* bottomBar, const std::vector<Button*>& actives) {
    carviewBottom.Reset(bottomBar);
    for (Button* b : actives)
        if (b) btnActives.emplace_back(b);
}

void Bonus::Show() {
    if (GameObject* r = UIRoot.get()) r->SetActive(true);
    // Done on the first Show only, because a second pass would add another close listener. Later
    // openings go on with freeTimes as FreeBonus left it.
    if (firstEnable_) {
        firstEnable_ = false;
        if (Button* b = btnClose.get())
            b->onClick.AddListener([this] {
                if (GarageHooks::closeWheel)
                    GarageHooks::closeWheel();
                else
                    Hide();
            });
        lastDate = SignRule::LoadLastSign();
        freeTimes = PrefsStore::GetInt(FreeTimesKey, kFreeTimesPerDay);
        if (freeTimes < 0 || freeTimes > kFreeTimesPerDay) {
            const int read = freeTimes < 0 ? 0 : kFreeTimesPerDay;
            Log::Error("Bonus: \"free_times\" is ", freeTimes, ", outside 0..", kFreeTimesPerDay, "; reading ", read);
            freeTimes = read;
        }
        // Free spins come back on a new calendar day after the last sign-in claim.
        if (SignRule::CanClaim(lastDate, Device::Now())) freeTimes = kFreeTimesPerDay;
    }
    // A requested video that never paid out leaves this flag set, and the free button would go on
    // refusing clicks; reopening the wheel clears it.
    freePending_ = false;
    if (GameObject* d = yuanpan.get()) {
        d->SetActive(false);
        StartRoutine(ShowDisc(Ref<GameObject>(d)));
    }
    // Paid spins stay reachable: a player with diamonds can always spin.
    if (Button* b = btnStart.get()) b->gameObject()->SetActive(true);
    if (GameObject* bar = carviewBottom.get()) bar->SetActive(false);
}

// Grows the disc from nothing to full size with a quadratic ease-out: at 0.05 s of 0.1 s, k is 1 -
// 0.5 * 0.5 = 0.75. From the end on k is exactly 1, so a long last frame can't leave the disc
// short of full scale.
Routine Bonus::ShowDisc(Ref<GameObject> disc) {
    const float time = 0.1f;
    float timer = 0;
    if (GameObject* d = disc.get()) {
        d->transform()->SetLocalScale({0, 0, 1});
        d->SetActive(true);
    }
    while (timer < time) {
        co_await NextFrame();
        timer += Time::deltaTime();
        GameObject* d = disc.get();
        if (!d) co_return;
        const float k = timer >= time ? 1.f : 1 - (1 - timer / time) * (1 - timer / time);
        d->transform()->SetLocalScale({k, k, 1});
    }
}

void Bonus::Hide() {
    if (GameObject* r = UIRoot.get()) r->SetActive(false);
    if (GameObject* bar = carviewBottom.get()) bar->SetActive(true);
}

bool Bonus::IsShown() const {
    GameObject* r = UIRoot.get();
    return r && r->activeSelf();
}

void Bonus::OnBtnStartClick() {
    // Tested before GetTickets, so a click during a spin or before the last prize is paid costs
    // nothing.
    if (isStart || prizeOpen_) return;
    PlayerManager* pm = PlayerManager::Instance;
    if (!pm || !pm->GetTickets(kSpinPrice)) {
        RewardsUI::Toast(TextLuangerManager::GetStringByTag(TextTag::NOT_Enough_Diamond));
        UISound::Play(MusicName::wrong);
        return;
    }
    StartBonus(true);
}

void Bonus::OnBtnFreeChanceClick() {
    if (isStart || prizeOpen_ || freePending_) return;
    if (freeTimes <= 0) {
        RewardsUI::Toast(RewardsText::Get(RewardsText::NoChanceToday));
        return;
    }
    if (!AdsManager::isRewardVideoLoaded()) {
        RewardsUI::Toast(TextLuangerManager::GetStringByTag(TextTag::Message_sorry_we_can));
        return;
    }
    // One free spin per video, however often the button is pressed while it plays.
    freePending_ = true;
    Ref<Bonus> self(this);
    AdsManager::WatchVedio_Freecoins(
        [self] {
            if (Bonus* b = self.get()) b->FreeBonus();
        },
        2);
}

void Bonus::FreeBonus() {
    freePending_ = false;
    // The click's conditions are tested again because the video ends later, and a paid spin can
    // start in between.
    if (isStart || prizeOpen_ || freeTimes <= 0) {
        Log::Warn("Bonus: a free-spin video paid while no free spin was due; ignored");
        return;
    }
    RewardsUI::Toast(RewardsText::Get(RewardsText::GotFreeChance));
    StartBonus(false);
    freeTimes = freeTimes - 1;
    PrefsStore::SetInt(FreeTimesKey, freeTimes);
    if (Button* b = btnFreeChance.get()) b->gameObject()->SetActive(false);
    if (Text* t = TimeCounter.get()) t->gameObject()->SetActive(true);
    fiveMinute = kFreePause;
    // An older countdown still running would lower fiveMinute too, and the pause would run down at
    // double speed.
    StopRoutine(countdown_);
    countdown_ = StartRoutine(Countdown());
}

// Lowers fiveMinute before each wait, so a pause of 300 first shows 04:59. At zero the free button
// comes back and the text is hidden, without a final 00:00.
Routine Bonus::Countdown() {
    // Each step is due a whole second after the start, so frame rounding never adds up.
    const double start = Time::time();
    for (int step = 1;; ++step) {
        fiveMinute = fiveMinute - 1;
        if (fiveMinute <= 0) {
            if (Button* b = btnFreeChance.get()) b->gameObject()->SetActive(true);
            if (Text* t = TimeCounter.get()) t->gameObject()->SetActive(false);
            co_return;
        }
        if (Text* t = TimeCounter.get()) t->text = FormatCountdown(fiveMinute);
        const double due = start + step - 1e-4;
        co_await Until([due] { return Time::time() >= due; });
    }
}

std::string Bonus::FormatCountdown(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// Changes whether the buttons react, not whether they show, so a free button hidden by FreeBonus
// stays hidden after the spin until Countdown brings it back.
void Bonus::SetActives(bool on) {
    if (Button* b = btnFreeChance.get()) b->interactable = on;
    for (auto& r : btnActives)
        if (Button* b = r.get()) b->interactable = on;
}

void Bonus::StartBonus(bool playmusic) {
    isStart = true;
    SetActives(false);
    StartRoutine(Spin());
    GarageHooks::RefreshCounters();
    if (playmusic) UISound::Play(MusicName::lottery);
}

// Each frame turns the disc by curve value * speed * frame time: at speed 1200, a curve value of
// 0.5 and a 0.02 s frame, that is a step of 12. Speed and duration are random, and the prize
// follows from where the disc stops.
Routine Bonus::Spin() {
    float timer = 0;
    spinSpeed_ = Random::Int(1200, 1599);
    spinSeconds_ = static_cast<float>(Random::Int(8, 11));
    const float s = static_cast<float>(spinSpeed_), t = spinSeconds_;
    co_await NextFrame();
    while (true) {
        const float dt = Time::deltaTime();
        timer += dt;
        if (Transform* disc = DiscTransform()) disc->Rotate({0, 0, ac.Evaluate(timer / t) * s * dt});
        // Tested after the turn, so the frame that passes the end still moves the disc and the
        // prize is read from its final position.
        if (timer > t) break;
        co_await NextFrame();
    }
    GetAward(PrizeUnderPointer());
}

Transform* Bonus::DiscTransform() const {
    for (auto& r : imgBonus)
        if (Image* i = r.get()) return i->transform()->parent();
    return nullptr;
}

// Directions are measured from the pointer's own position, not from the disc's centre. Missing
// pictures are passed over, and the result is 0 if none exist.
int Bonus::PrizeUnderPointer() const {
    Image* pointer = check.get();
    if (!pointer) {
        Log::Error("Bonus: the wheel has no pointer; paying prize 0");
        return 0;
    }
    const Vector3 up = pointer->transform()->up();
    const Vector3 from = pointer->transform()->position();
    int best = -1;
    float bestAngle = 0;
    for (int i = 0; i < static_cast<int>(imgBonus.size()); ++i) {
        Image* img = imgBonus[i].get();
        if (!img) continue;
        const float a = Vector3::Angle(up, img->transform()->position() - from);
        if (best < 0 || a < bestAngle - kTieDegrees) {
            best = i;
            bestAngle = a;
        }
    }
    return best < 0 ? 0 : best;
}

std::shared_ptr<Sprite> Bonus::PrizePicture(int id) const {
    if (id < 0 || id >= static_cast<int>(imgBonus.size())) return nullptr;
    Image* slot = imgBonus[id].get();
    if (!slot) return nullptr;
    if (GameObject* pic = slot->gameObject()->Find("Image"))
        if (Image* i = pic->GetComponent<Image>()) return i->sprite;
    return slot->sprite;
}

// Goes from isStart to prizeOpen_ without suspending, so no click can start a spin in between.
// currentBonusId keeps the prize for the later steps, which may run many frames on.
void Bonus::GetAward(int awardId) {
    isStart = false;
    SetActives(true);
    if (awardId < 0 || awardId >= kPrizeCount) {
        Prize(awardId);  // logs
        awardId = 0;
    }
    currentBonusId = awardId;
    prizeOpen_ = true;
    Log::Info("Bonus: prize ", awardId, " after ", spinSeconds_, " s at speed ", spinSpeed_);
    // With no video to double it, the prize is paid straight away. Otherwise nothing is paid yet,
    // and the popup's callback leads to the doubling offer.
    if (!AdsManager::isRewardVideoLoaded()) {
        GetOneReward();
        return;
    }
    Ref<Bonus> self(this);
    RewardsUI::Gift(PrizePicture(awardId), "+" + std::to_string(Prize(awardId).amount), [self] {
        if (Bonus* b = self.get()) b->ShowDoubleReward();
    });
}

// Closing the prize here makes the pay-out single: the callers test prizeOpen_ first, so a second
// callback pays nothing. Prize 2 with times 2 adds 6000 * 2 = 12000 coins.
void Bonus::Pay(int id, int times) {
    prizeOpen_ = false;
    const BonusPrize p = Prize(id);
    PlayerManager* pm = PlayerManager::Instance;
    if (!pm) return;
    const int amount = p.amount * times;
    switch (p.kind) {
        case RewardType::Coins:
            pm->AddCoins(amount);
            break;
        case RewardType::Diamond:
            pm->AddTickets(amount);
            break;
        case RewardType::Nos:
            pm->AddNos(amount);
            break;
    }
}

void Bonus::GetOneReward() {
    if (!prizeOpen_) return;
    Pay(currentBonusId, 1);
    UISound::Play(MusicName::lucky);
    RewardsUI::Gift(PrizePicture(currentBonusId), "X" + std::to_string(Prize(currentBonusId).amount));
    GarageHooks::AnimateCounters();
}

void Bonus::ShowDoubleReward() {
    if (!prizeOpen_) return;
    GameObject* parent = UIRoot.get() ? UIRoot.get()->parent() : nullptr;
    RewardPanel* panel = RewardPanel::Open(RewardPlayScene.get(), parent ? parent : gameObject());
    // If the panel can't open, the single prize is paid, so the win isn't lost and prizeOpen_
    // doesn't block further spins.
    if (!panel) {
        GetOneRewardSomething();
        return;
    }
    const BonusPrize p = Prize(currentBonusId);
    Ref<Bonus> self(this);
    panel->Init(
        RewardPanelInPanel::BounsPanel, p.kind, p.amount,
        [self] {
            if (Bonus* b = self.get()) b->GetDoubleReward();
        },
        [self] {
            if (Bonus* b = self.get()) b->GetOneRewardSomething();
        });
}

void Bonus::GetOneRewardSomething() {
    if (!prizeOpen_) return;
    Pay(currentBonusId, 1);
    GarageHooks::AnimateCounters();
}

void Bonus::GetDoubleReward() {
    if (!prizeOpen_) return;
    Pay(currentBonusId, 2);
    RewardsUI::Gift(PrizePicture(currentBonusId), "+" + std::to_string(2 * Prize(currentBonusId).amount));
    GarageHooks::AnimateCounters();
}

void BonusAni::Fields(FieldVisitor& v) {
    v("rotatespeed", rotatespeed);
    v("rotateTime", rotateTime);
    v("rotateTimer", rotateTimer);
    v("isRotate", isRotate);
    v("scaleX", scaleX);
    v("scaleD", scaleD);
    v("add", add);
    v("scaleTime", scaleTime);
    v("scaleTimer", scaleTimer);
    v("scaleNum", scaleNum);
}

// Works in two phases picked by isRotate. Turning lasts until rotateTimer passes rotateTime;
// pulsing then moves the scale from scaleX to scaleD and back, with add telling which way.
void BonusAni::Update() {
    const float dt = Time::deltaTime();
    if (isRotate) {
        transform()->Rotate({0, 0, dt * rotatespeed});
        rotateTimer += dt;
        if (rotateTimer > rotateTime) {
            rotateTimer = 0;
            isRotate = false;
        }
        return;
    }
    scaleTimer += dt;
    // A scaleTime of zero or less counts as finished, which avoids the division. Halfway through
    // growing with the defaults 1 and 1.08, s is 1.04.
    const float k = scaleTime > 0 ? std::min(scaleTimer / scaleTime, 1.f) : 1.f;
    const float s = add ? scaleX + (scaleD - scaleX) * k : scaleD + (scaleX - scaleD) * k;
    transform()->SetLocalScale({s, s, s});
    if (k < 1) return;
    scaleTimer = 0;
    if (add) {
        add = false;
        return;
    }
    add = true;
    // Reached once per full grow and shrink. The test is for below zero, so a scaleNum of 12 gives
    // 13 pulses before the turning resumes in the other direction.
    if (--scaleNum < 0) {
        isRotate = true;
        rotateTime = static_cast<float>(Random::Int(5, 7));
        scaleNum = Random::Int(10, 19);
        rotatespeed = -rotatespeed;
    }
}

}  // namespace apex
