/*
 * Carries a finished race from the result banner to the payout and out of the scene. The game-over
 * hook starts ShowOverPanel, which stores the race's figures in overargs and shows the banner; the
 * Next button then leads to ShowSomeThing, which fills the tables and works out the coin total. A
 * win reveals its prizes after a short delay, while a loss offers its exits at once. The total
 * waits in AllRecond and is paid only on the way out, and each exit passes through TakeExit first
 * so that it can be paid just once.
 */
#include "screens/race/over_view.h"

#include <cmath>
#include <string_view>

#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "core/game_context.h"
#include "core/player_manager.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/map_manager.h"
#include "race/game_mgr.h"
#include "race/help.h"
#include "cameras/car_camera.h"
#include "rewards/reward_panel.h"
#include "screens/race/race_screen_common.h"
#include "ui/message_window.h"
#include "ui/ui_animation.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
void SetActive(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
template <class T>
void SetActive(const Ref<T>& r, bool on) {
    // An empty reference is skipped. The branch is chosen at compile time because T may be the
    // object itself or a component that has to be asked for its object.
    if (T* p = r.get()) {
        if constexpr (std::is_same_v<T, GameObject>)
            p->SetActive(on);
        else
            p->gameObject()->SetActive(on);
    }
}
// A prize text sits inside its row, so hiding or sliding the parent takes the label along with the
// number.
GameObject* RowOf(const Ref<Text>& t) {
    Text* p = t.get();
    return p ? p->gameObject()->parent() : nullptr;
}
void SetText(const Ref<Text>& t, const std::string& s) {
    if (Text* p = t.get()) p->text = s;
}
UIAnimation* Anim() { return UIAnimation::Instance; }
// A missing container gives 0, which places all its rows at the same height.
float RowHeight(const Ref<RectTransform>& r) { return r ? r->sizeDelta.y : 0.f; }
// The canvas is as tall as the reference; its width in units follows the screen's shape.
float ScreenWidthUnits() {
    // The floor of 1 avoids a division by zero when no height is known. A 1280 by 720 screen gives
    // 1080 * 1280 / 720 = 1920 units.
    const float h = static_cast<float>(std::max(1, Screen::height()));
    return 1080.f * static_cast<float>(Screen::width()) / h;
}

// The results screen follows every race's end.
const bool kGameOverHook = [] {
    // Registered during static initialisation, long before a panel exists, so the instance is
    // looked up when the race ends; without one the event is ignored.
    GameControll::onGameOver.push_back([](GameControll&, const OverArgs& oa) {
        if (OverView* v = OverView::Instance) v->StartRoutine(v->ShowOverPanel(oa));
    });
    return true;
}();
}  // namespace

// ------------------------------------------------------------------ rows

void OverRankInfo::Fields(FieldVisitor& v) {
    v("img", img);
    v("rank", rank);
    v("playername", playername);
    v("carname", carname);
    v("time", time);
    v("carrate", carrate);
    v("carrateText", carrateText);
    v("sp", sp);
    v("playerColor", playerColor);
}

void OverRankInfo::Show(const OverRankInfoArgs& args) {
    // Other racers keep the colours of the template row.
    if (args.isPlayer)
        for (const Ref<Text>* t : {&rank, &playername, &carname, &time})
            if (Text* p = t->get()) p->color = playerColor;
    // A negative class turns into a huge index and fails the range check below, so the row keeps
    // the template's sprite.
    const size_t cl = static_cast<size_t>(args.cl);
    if (Image* i = carrate.get())
        if (cl < sp.size()) i->sprite = sp[cl];
    SetText(carrateText, CarLevelName(args.cl));
    SetText(rank, std::to_string(args.rank));
    SetText(playername, args.racername);
    SetText(carname, args.carname);
    SetText(time, args.time);
}

void OverLapInfo::Fields(FieldVisitor& v) {
    v("lap", lap);
    v("time", time);
    v("useNosAndCrash", useNosAndCrash);
}

void OverLapInfo::Show(const LapdateArgs& args) {
    SetText(lap, TextFormat::Format(RaceScreenText::Get(RaceScreenText::LapRow), {args.lap}));
    SetText(time, Help::FormatSeconds(args.time));
    SetText(useNosAndCrash,
            TextFormat::Format(RaceScreenText::Get(RaceScreenText::LapCounts), {args.useNosNum, args.crashNum}));
}

// ------------------------------------------------------------------ panel

void OverView::Fields(FieldVisitor& v) {
    PanelBase::Fields(v);
    v("messageWindow", messageWindow);
    v("Rate", Rate);
    v("Reward", Reward);
    v("Prize", Prize);
    v("btnRunAgain", btnRunAgain);
    v("btnGetFreeCoins", btnGetFreeCoins);
    v("btnContinue", btnContinue);
    v("btnNext", btnNext);
    v("txtRank", txtRank);
    v("txtTime", txtTime);
    v("txtFirstPass", txtFirstPass);
    v("txtToatl", txtToatl);
    v("txtRecord", txtRecord);
    v("txtBestTime", txtBestTime);
    v("txttime", txttime);
    v("txtAllRecond", txtAllRecond);
    v("txtFirstPassPrize", txtFirstPassPrize);
    v("txtStarPrize", txtStarPrize);
    v("txtRecondPrize", txtRecondPrize);
    v("txtForStar", txtForStar);
    v("txtWinOrLose", txtWinOrLose);
    v("noReward", noReward);
    v("imgWinOrLose", imgWinOrLose);
    v("imgSettlement", imgSettlement);
    v("imgRank", imgRank);
    v("bottom", bottom);
    v("stars", stars);
    v("CarsInfoOver", CarsInfoOver);
    v("CarsInfoOverPos", CarsInfoOverPos);
    v("overLapInfo", overLapInfo);
    v("overLapInfoPos", overLapInfoPos);
    v("settleAni", settleAni);
    v("moveAni", moveAni);
    v("successorfail", successorfail);
    v("ranksprites", ranksprites);
}

void OverView::OnCreate() {
    PanelBase::OnCreate();
    RegisterBtn(btnRunAgain, RegisterNull([this] { OnBtnRunAgainClick(); }));
    RegisterBtn(btnGetFreeCoins, RegisterNull([this] { OnBtnGetFreeCoinsClick(); }));
    RegisterBtn(btnContinue, RegisterNull([this] { OnBtnContinueClick(); }));
    RegisterBtn(btnNext, RegisterNull([this] { OnBtnNextClick(); }));
    if (MessageWindow* w = messageWindow.get()) w->Init();
    // Both start hidden: ShowGetPrize shows the button only if a reward video is available, and
    // the prize block waits for that method or for a loss.
    SetActive(btnGetFreeCoins, false);
    SetActive(Prize, false);
}

void OverView::Start() {
    if (RectTransform* b = bottom.get()) {
        // The bar's laid-out place becomes the end of its slide and the point 300 units below it
        // the start. Nothing may move the bar before this runs, or both ends shift.
        to = b->transform()->localPosition();
        form = to - Vector3(0, 300, 0);
    }
}

// Hands out a reference because callers also write the total through it. Without a context they
// all share one static value.
int32_t& OverView::AllRecond() {
    static int32_t detached = 0;  // no game context (tools): nothing to keep
    return GameContext::gameContext ? GameContext::gameContext->allRecond : detached;
}

RewardPanel* OverView::offer() const { return offer_.get(); }

// The arguments come by value because the routine outlives the hook's call, and the reference
// given to the hook may be gone after the first wait.
Routine OverView::ShowOverPanel(OverArgs oa) {
    // The later stages start from buttons and timers, so they read the race from this copy.
    overargs = std::move(oa);
    // A total left from an earlier race (or the start-up value) is never paid for this one.
    AllRecond() = 0;
    GameMgr* mgr = GameMgr::Instance;
    GameControll* gc = mgr ? mgr->gameControll.get() : nullptr;
    if (VehicleController* vc = gc ? gc->playerCarControll : nullptr)
        if (Rigidbody* rb = vc->rigid.get()) rb->drag = 0.05f;
    ShowSuccess(overargs.winorlose);
    // The banner stays up for this long before the Next button appears; the tables are not filled
    // until that button is pressed.
    co_await Seconds(1.2f);
    if (CarCamera* cam = CarCamera::Instance) cam->AutoChange();
    SetActive(imgWinOrLose, false);
    SetActive(btnNext, true);
}

void OverView::ShowSuccess(bool b) {
    SetText(txtWinOrLose, RaceScreenText::Get(b ? RaceScreenText::Won : RaceScreenText::Lost));
    if (Text* t = txtWinOrLose.get()) t->color = b ? Color(0.055f, 0.078f, 0.125f, 1) : Color::white();
    // The list holds win and loss pairs: 0 and 1 for the settling image, 2 and 3 for the moving
    // one. A short list gives no sprite instead of reading past the end.
    auto sprite = [&](size_t i) { return i < successorfail.size() ? successorfail[i] : nullptr; };
    if (SettleAni* s = settleAni.get()) {
        if (Image* i = s->img.get()) i->sprite = sprite(b ? 0 : 1);
        // The sound waits for the animation to finish, after this method has returned, so b is
        // captured by value.
        s->OnComplete = [b] { UISound::Play(b ? MusicName::upgrade : MusicName::fail); };
        // Rewound before ShowAni so that the animation plays from its beginning.
        s->timer = 0;
        s->ShowAni();
    }
    if (MoveAni* m = moveAni.get()) {
        if (Image* i = m->img.get()) i->sprite = sprite(b ? 2 : 3);
        m->timer = 0;
        m->SetEnabled(true);
        m->ShowAni();
    }
    SetActive(imgWinOrLose, true);
    // The results block stays hidden until ShowSomeThing has filled it.
    SetActive(imgSettlement, false);
    Show();
}

void OverView::OnBtnNextClick() {
    // Hidden at once, so a second tap cannot ask for the results again and add every row twice.
    SetActive(btnNext, false);
    // The callback may come after the scene has gone; the reference then yields null and nothing
    // happens.
    Ref<OverView> self(this);
    AppManager::GameOver([self] {
        if (OverView* v = self.get()) v->ShowSomeThing();
    });
}

void OverView::ShowSomeThing() {
    const OverArgs& oa = overargs;
    SetActive(imgWinOrLose, false);
    SetActive(overLapInfoPos, false);
    Show();
    // Kept beyond this call: the map id lets a rerun select the same map, and the star count
    // decides the exam unlock and the rating prompt.
    currentmapid = oa.currentmapid;
    starNum = oa.star;
    for (auto& s : stars) SetActive(s, false);

    if (Image* medal = imgRank.get()) {
        // Only places 1 to 3 have a medal, and the sprite list must reach that far: rank 2 uses
        // index 1 and needs at least two sprites. Otherwise the medal is hidden.
        if (oa.rank >= 1 && oa.rank < 4 && static_cast<size_t>(oa.rank) <= ranksprites.size()) {
            medal->sprite = ranksprites[static_cast<size_t>(oa.rank - 1)];
            medal->gameObject()->SetActive(true);
            if (auto* pop = medal->GetComponent<SettleAni>()) pop->timer = 0, pop->ShowAni();
        } else {
            medal->gameObject()->SetActive(false);
        }
    }
    UIAnimation* ui = Anim();
    // Limited by the star images present as well as by the stars earned.
    for (int k = 0; k < starNum && k < static_cast<int>(stars.size()); ++k) {
        Image* s = stars[static_cast<size_t>(k)].get();
        if (!s) continue;
        // Stars land half a second apart, so the third starts at 1.0 s, each shrinking from triple
        // size with its own sound.
        const float at = static_cast<float>(k) * 0.5f;
        s->transform()->SetLocalScale(Vector3::one() * 3.f);
        if (ui) {
            ui->ShowOrHideObject(s->gameObject(), at, true);
            ui->TransfromScale(s->rectTransform(), Vector3::one() * 3.f, Vector3::one(), 0.5f, at);
            SoundLater(MusicName::open, at);
        } else {
            // With no animation helper the star goes straight to its final state.
            s->gameObject()->SetActive(true), s->transform()->SetLocalScale(Vector3::one());
        }
    }

    // Finishing order.
    const float p = RowHeight(CarsInfoOverPos);
    std::string playerTime;
    if (OverRankInfo* tmpl = CarsInfoOver.get(); tmpl && CarsInfoOverPos) {
        for (size_t i = 0; i < oa.carsArgs.size(); ++i) {
            const OverRankInfoArgs& row = oa.carsArgs[i];
            // Read before the filled check, so the player's time is found even when that row is
            // not shown.
            if (row.isPlayer) playerTime = row.time;
            if (!row.filled) continue;  // two cars shared a place
            GameObject* copy = Instantiate(tmpl->gameObject(), CarsInfoOverPos->gameObject());
            copy->SetActive(true);
            auto* info = copy->GetComponent<OverRankInfo>();
            info->Show(row);
            // Rows with an even index lose their background, which stripes the table.
            if (i % 2 == 0)
                if (Image* bg = info->img.get()) bg->color = {1, 1, 1, 0};
            // The offset follows the place in the list, not the number of rows shown, so a skipped
            // entry leaves its slot empty. With rows 60 high, index 2 sits at -120.
            const float y = -p * static_cast<float>(i);
            auto* rt = copy->GetComponent<RectTransform>();
            // Parked to the left at once, since its slide may not begin until later: each row
            // starts 0.2 s after the one before.
            rt->SetLocalPosition({-480, y, 0});
            if (ui)
                ui->TransfromPosition(rt, {-480, y, 0}, {0, y, 0}, 0.3f, static_cast<float>(i) * 0.2f);
            else
                rt->SetLocalPosition({0, y, 0});
        }
    }
    // With no player row in the list the time reads as zero rather than blank.
    if (playerTime.empty()) playerTime = Help::FormatSeconds(0);
    // Times the lap block to follow the last car. With 8 entries the last slide starts at 1.4 s
    // and ends at 1.7 s, the laps appear at 1.9 s and the bottom bar moves at 2.1 s.
    const float t = 0.3f + static_cast<float>(oa.carsArgs.size()) * 0.2f;
    if (ui)
        ui->ShowOrHideObject(overLapInfoPos ? overLapInfoPos->gameObject() : nullptr, t, true);
    else
        SetActive(overLapInfoPos, true);
    if (RectTransform* b = bottom.get()) {
        // Moved to its start now, so the bar does not sit in its final place while the tables
        // build up.
        b->SetLocalPosition(form);
        if (ui)
            ui->TransfromPosition(b, form, to, 0.3f, t + 0.2f);
        else
            b->SetLocalPosition(to);
        SoundLater(MusicName::click, t + 0.2f);
    }

    // Lap rows; a one-lap race's row shows the whole race time.
    const float q = RowHeight(overLapInfoPos);
    const size_t n = oa.lapdates.size();
    if (OverLapInfo* tmpl = overLapInfo.get(); tmpl && overLapInfoPos && n > 0) {
        for (size_t j = 0; j < n; ++j) {
            GameObject* copy = Instantiate(tmpl->gameObject(), overLapInfoPos->gameObject());
            copy->SetActive(true);
            copy->transform()->SetLocalPosition({0, -q * static_cast<float>(j), 0});
            auto* info = copy->GetComponent<OverLapInfo>();
            info->Show(oa.lapdates[j]);
            // Replaces the lap time that Show has just written, so it has to come after that call.
            if (n == 1) SetText(info->time, playerTime);
        }
    }
    if (Text* total = txtToatl.get()) {
        total->text = TextFormat::Format(RaceScreenText::Get(RaceScreenText::TotalLine), {playerTime});
        // Goes one row below the last lap: after three laps it is at -3q, and with no laps it
        // takes the first slot.
        total->transform()->SetLocalPosition({0, -q * static_cast<float>(n), 0});
    }
    SetText(txtRank, std::to_string(oa.rank));
    SetText(txtTime, playerTime);
    SetActive(txtRecord, oa.hasBestTime);
    SetText(txtBestTime, Help::FormatSeconds(oa.besttime));
    // The sign is told by colour alone, since the text shows the absolute value: -1.5 appears as
    // 1.5 s in green, while zero counts as red.
    const char* colour = oa.time < 0 ? "green" : "red";
    SetText(txttime, std::string("<color=") + colour + ">" + Help::FormatSeconds(std::fabs(oa.time)) + "</color>");

    if (oa.winorlose) {
        if (oa.isExam)
            if (MessageWindow* w = MessageWindow::Instance)
                w->ShowMessageTusi(RaceScreenText::Tag(TextTag::Youve_passed_the_Exam_and_unlocked_the_Episode));
        // Held back until ShowGetPrize, so a win cannot be left before its prizes appear.
        SetActive(btnContinue, false);
        if (oa.fristPassAward != 0) {
            SetActive(txtFirstPass, true);
            SetText(txtFirstPass, RaceScreenText::Tag(TextTag::First_Pass));
        } else if (Text* fp = txtFirstPass.get()) {
            // No first-pass prize: "Pass", and the rows below close up into its place.
            fp->gameObject()->SetActive(true);
            fp->text = RaceScreenText::Get(RaceScreenText::Pass);
            fp->color = Color::white();
            GameObject* first = RowOf(txtFirstPassPrize);
            GameObject* star = RowOf(txtStarPrize);
            GameObject* record = RowOf(txtRecondPrize);
            SetActive(first, false);
            if (first && star && record) {
                const Vector3 firstAt = first->transform()->localPosition();
                // The record row moves first, while the star row still marks the place it is to
                // take; in the other order both would end up at the first row's place.
                record->transform()->SetLocalPosition(star->transform()->localPosition());
                star->transform()->SetLocalPosition(firstAt);
            }
        }
        if (oa.record == 0) SetActive(RowOf(txtRecondPrize), false);
        // Worked out in 64 bits so the product cannot overflow before it is clamped. A multiple of
        // 2 with awards of 500, 300 and 100 gives 1800; a negative result becomes 0.
        const int64_t total = static_cast<int64_t>(oa.rewadMultiple) *
                              (static_cast<int64_t>(oa.fristPassAward) + oa.passAward + oa.record);
        // Only the total is stored here. The coins reach the profile when the player leaves,
        // through Credit.
        AllRecond() = static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
        SetActive(noReward, false);
        ShowWin();
        // Starts after the rows have been rearranged, because SlideRow takes each row's current
        // position as its goal. An exam that was won offers no rerun.
        StartRoutine(ShowPrize(0.5f, !oa.isExam, oa.rewadMultiple));
    } else {
        SetActive(txtBestTime, false);
        if (Text* fp = txtFirstPass.get()) {
            fp->gameObject()->SetActive(true);
            fp->text = RaceScreenText::Get(RaceScreenText::Fail);
            fp->color = kFailColor;
        }
        // A lost race has no prizes: the block says so instead of showing empty rows.
        for (const Ref<Text>* r : {&txtFirstPassPrize, &txtStarPrize, &txtRecondPrize, &txtAllRecond})
            SetActive(RowOf(*r), false);
        SetActive(noReward, true);
        SetActive(Prize, true);
        ShowLose();
        // Has to follow ShowLose, which shows this button for every lost race.
        if (oa.isExam) SetActive(btnRunAgain, false);
    }
    // Shown last, once texts, rows and buttons are set for this result.
    SetActive(imgSettlement, true);
}

Routine OverView::ShowPrize(float time, bool showRunAgain, int rewadMultiple) {
    co_await Seconds(time);
    ShowGetPrize(showRunAgain, rewadMultiple);
}

void OverView::SlideRow(GameObject* row, int k) {
    if (!row) return;
    auto* rt = row->GetComponent<RectTransform>();
    if (!rt) return;
    // The current position is taken as the goal, so a call while the row is still sliding would
    // fix a point on the way as its resting place.
    const Vector3 rest = rt->transform()->localPosition();
    const Vector3 from = rest + Vector3(ScreenWidthUnits(), 0, 0);
    // Each row waits for the slide before it: row 2 starts at 0.6 s, when row 1 has just arrived.
    const float at = static_cast<float>(k) * 0.3f;
    SoundLater(MusicName::open, at);
    if (UIAnimation* ui = Anim()) {
        // Moved one screen width to the right at once, so the row is out of the way until its
        // turn.
        rt->SetLocalPosition(from);
        ui->TransfromPosition(rt, from, rest, 0.3f, at);
    }
}

void OverView::ShowGetPrize(bool showRunAgain, int) {
    const OverArgs& oa = overargs;
    if (AppManager::HasRewardVideo()) SetActive(btnGetFreeCoins, true);
    SetActive(Prize, true);
    // Counts only the rows actually slid in, so a missing prize leaves no pause. With star and
    // record prizes alone, the delays are 0, 0.3 and, for the total, 0.6 s.
    int k = 0;
    if (oa.fristPassAward != 0) {
        SetText(txtFirstPassPrize, std::to_string(oa.fristPassAward));
        SlideRow(RowOf(txtFirstPassPrize), k++);
    }
    if (oa.passAward != 0) {
        SetText(txtStarPrize, std::to_string(oa.passAward));
        SetText(txtForStar, TextFormat::Format(RaceScreenText::Tag(TextTag::For_0_Star), {starNum}));
        SlideRow(RowOf(txtStarPrize), k++);
    }
    if (oa.record != 0) {
        SetText(txtRecondPrize, std::to_string(oa.record));
        SlideRow(RowOf(txtRecondPrize), k++);
    }
    // The total already includes the multiple, so it can exceed the sum of the rows: 300 and 100
    // with a multiple of 2 show 800.
    SetText(txtAllRecond, std::to_string(AllRecond()));
    SlideRow(RowOf(txtAllRecond), k);
    if (RectTransform* b = bottom.get()) {
        if (UIAnimation* ui = Anim()) ui->TransfromPosition(b, form, to, 0.3f, 1.f);
        SoundLater(MusicName::open, 1.3f);
    }
    ShowRateIfDue();
    // Leaving becomes possible only now, with the total set and on show.
    SetActive(btnContinue, true);
    if (showRunAgain) SetActive(btnRunAgain, true);
}

// At most one prompt per race, each condition once in the profile's life.
void OverView::ShowRateIfDue() {
    PlayerManager* pm = PlayerManager::Instance;
    MapManager* mm = MapManager::Instance;
    // Checked before the profile flags are touched, so a missing prefab or parent does not use up
    // a condition.
    if (!pm || !Rate || !imgSettlement) return;
    GameMgr* mgr = GameMgr::Instance;
    const int nosUses = mgr && mgr->gameControll ? mgr->gameControll->useNosNum : 0;
    bool due = false;
    // The second condition is tried only if this one fails, so when both hold in one race the
    // other remains for a later one.
    if (mm && mm->OneMapThreeStar() == 3 && !pm->Frist_three_star()) {
        due = true;
        pm->SetFrist_three_star(true);
    } else if (starNum > 0 && nosUses > 5 && !pm->Frist_used_nos()) {
        due = true;
        pm->SetFrist_used_nos(true);
    }
    if (!due) return;
    GameObject* copy = Instantiate(Rate.get(), imgSettlement->gameObject());
    copy->transform()->SetLocalPosition({1, 1, 1});
    copy->transform()->SetLocalScale(Vector3::one());
    copy->SetActive(true);
    // A prompt with its own component binds its buttons itself; a plain one is bound here:
    // rate opens the store page, and both close it.
    for (auto& c : copy->components())
        if (std::string_view(c->TypeName()) == "RatePanel") return;
    // Both handlers go through this reference, so a press after the prompt has been destroyed
    // finds nothing to destroy.
    Ref<GameObject> self(copy);
    if (GameObject* b = copy->Find("Panel/btnRate"))
        if (auto* btn = b->GetComponent<Button>())
            btn->onClick.AddListener([self] {
                if (GameObject* g = self.get()) Destroy(g);
                AppManager::RateGame();
            });
    if (GameObject* b = copy->Find("Panel/btnCanel"))
        if (auto* btn = b->GetComponent<Button>())
            btn->onClick.AddListener([self] {
                if (GameObject* g = self.get()) Destroy(g);
                UISound::Play(MusicName::confirm);
            });
}

// Keeps both exits hidden while the prizes are pending; ShowGetPrize brings them back.
void OverView::ShowWin() {
    SetActive(btnContinue, false);
    SetActive(btnRunAgain, false);
}

// A loss has no prize sequence to wait for, so both exits open straight away.
void OverView::ShowLose() {
    SetActive(btnContinue, true);
    SetActive(btnRunAgain, true);
}

// ------------------------------------------------------------------ ways out

bool OverView::TakeExit() {
    // A latch that is never reset. Callers must pass it before crediting, otherwise two quick
    // taps, or a tap and an offer callback, could pay the same race twice.
    if (left_) {
        Log::Info("OverView: the results were already left; this tap does nothing");
        return false;
    }
    left_ = true;
    // The buttons also stop responding while a delayed load is still waiting.
    for (const Ref<Button>* b : {&btnContinue, &btnRunAgain, &btnGetFreeCoins, &btnNext})
        if (Button* p = b->get()) p->interactable = false;
    return true;
}

void OverView::Credit(int64_t coins) {
    if (coins <= 0) return;
    if (PlayerManager* pm = PlayerManager::Instance)
        pm->AddCoins(static_cast<int>(std::min<int64_t>(coins, INT32_MAX)));
    Log::Info("OverView: ", coins, " coins paid");
}

void OverView::OnBtnContinueClick() {
    // Only looked at, not taken: the exit may still go through the offer, and its callbacks need
    // TakeExit to succeed for them.
    if (left_) return;
    if (offer_) return;  // the offer is already up; it leaves through its own buttons
    MapManager* mm = MapManager::Instance;
    // Unlocks the episode of an exam map passed with three stars, before any way out is chosen.
    if (mm && mm->currentMap && mm->currentMap->isexam && starNum == 3) mm->UnLockedEpisode(mm->currentMap->episodeid);
    // A loss, or no video to offer, leaves directly with the single total.
    if (!overargs.winorlose || !AppManager::HasRewardVideo()) {
        LoadGarage(0, true);
        return;
    }
    Ref<OverView> self(this);
    RewardPanel* panel = RewardPanel::Open(Reward.get(), imgSettlement ? imgSettlement->gameObject() : nullptr);
    // If the panel cannot be opened the player still leaves with the plain payout and is not stuck
    // on the results.
    if (!panel) {
        LoadGarage(0, true);
        return;
    }
    // Remembered so that another tap on Continue stops at the check above and does not open a
    // second offer.
    offer_ = panel;
    // The offer is the only way on from here: it pays and leaves through its own two buttons.
    SetActive(bottom, false);
    // The first callback pays double and the second the plain total. Both hold a reference, so
    // they do nothing once the results are gone.
    panel->Init(
        RewardPanelInPanel::OverPanel, RewardType::Coins, AllRecond(),
        [self] {
            if (OverView* v = self.get()) v->GetDoubleReward();
        },
        [self] {
            if (OverView* v = self.get()) v->LoadGrage();
        });
}

void OverView::GetDoubleReward() {
    if (!TakeExit()) return;
    // The 2LL makes the product 64 bits wide: 1,500,000,000 doubles to 3,000,000,000, which an
    // int32_t cannot hold.
    const int64_t coins = 2LL * AllRecond();
    Credit(coins);
    if (MessageWindow* w = MessageWindow::Instance)
        w->ShowMessageTusi(RaceScreenText::Tag(TextTag::Get) + std::to_string(coins) +
                           RaceScreenText::Tag(TextTag::Coin));
    // The one-second delay leaves the coin message on screen before the scene changes.
    StartRoutine(Load(1));
}

void OverView::LoadGrage() { LoadGarage(0, true); }

void OverView::LoadGarage(float time, bool adCoins) {
    // Comes before Credit, so a repeated call neither pays nor loads again.
    if (!TakeExit()) return;
    if (adCoins) Credit(AllRecond());
    StartRoutine(Load(time));
}

Routine OverView::Load(float time) {
    // A delay of 0 skips the wait altogether.
    if (time > 0) co_await Seconds(time);
    UISound::Play(MusicName::click);
    // Set before the load, so the value is in place when the garage scene starts.
    GameMgr::bp = BackPanel::Map;
    SceneManager::LoadScene("Garage");
}

void OverView::OnBtnRunAgainClick() {
    if (!TakeExit()) return;
    // Running again pays the race just finished too; after a loss the total is 0 and Credit does
    // nothing.
    Credit(AllRecond());
    UISound::Play(MusicName::confirm);
    if (MapManager* mm = MapManager::Instance)
        if (currentmapid >= 0 && static_cast<size_t>(currentmapid) < mm->mapList.size())
            mm->currentMap = mm->mapList[static_cast<size_t>(currentmapid)].get();
    if (Scene* s = SceneManager::GetActiveScene()) SceneManager::LoadScene(s->name());
}

void OverView::OnBtnGetFreeCoinsClick() {
    // Does not take the exit: the results stay open, the coin total is unchanged and the reward
    // given is GiveFreeNos.
    AppManager::WatchVideo_freenos([] { GiveFreeNos(); }, 1);
}

// A delay of zero or less plays at once, so the first item of a staggered series needs no routine.
void OverView::SoundLater(const char* clip, float delay) {
    if (delay <= 0)
        UISound::Play(clip);
    else
        StartRoutine(SoundAfter(clip, delay));
}

// Keeps only the pointer across the wait, so clip must outlive the delay, as a string constant
// does; a temporary string's buffer would not.
Routine OverView::SoundAfter(const char* clip, float delay) {
    co_await Seconds(delay);
    UISound::Play(clip);
}

}  // namespace apex
