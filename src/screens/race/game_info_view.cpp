/*
 * Turns the race code's calls on the RaceInfoHud interface into changes to text, images and active
 * flags. OnCreate publishes the view as the interface's Instance and OnDestroy withdraws it. Most
 * calls write a widget at once, but three effects last longer: the wrong-way blink and the short
 * message run as routines, and the shrinking warning is stepped by Update. Widgets are reached
 * through Refs tested before use, so an absent one is skipped.
 */
#include "screens/race/game_info_view.h"

#include <cstdio>

#include "audio/sound_manager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_io.h"

namespace apex {
namespace {
// An empty Ref is ignored, so callers can write a read-out that the scene doesn't have.
void Set(const Ref<Text>& t, const std::string& s) {
    if (Text* p = t.get()) p->text = s;
}
void Active(const Ref<Text>& t, bool on) {
    if (Text* p = t.get()) p->gameObject()->SetActive(on);
}
}  // namespace

void GameInfoView::Fields(FieldVisitor& v) {
    PanelBase::Fields(v);
    v("txtCurrentSpeed", txtCurrentSpeed);
    v("txtMinute", txtMinute);
    v("txtSecond", txtSecond);
    v("txtMilliSecond", txtMilliSecond);
    v("txtRank", txtRank);
    v("txtCarsNum", txtCarsNum);
    v("txtLap", txtLap);
    v("txtLapNum", txtLapNum);
    v("txtNos", txtNos);
    v("imgNostime", imgNostime);
    v("imgFuel", imgFuel);
    v("imgNixing", imgNixing);
    v("txtNexteltminationTime", txtNexteltminationTime);
    v("txtPlayerOutTime", txtPlayerOutTime);
    v("txtOut", txtOut);
    v("txtOneStar", txtOneStar);
    v("rankAni", rankAni);
    v("rankAniPos", rankAniPos);
}

void GameInfoView::OnCreate() {
    PanelBase::OnCreate();
    RaceInfoHud::Instance = this;
}

void GameInfoView::OnDestroy() {
    PanelBase::OnDestroy();
    // Clears the pointer only if it is still this view, so a successor that has already registered
    // stays reachable.
    if (RaceInfoHud::Instance == this) RaceInfoHud::Instance = nullptr;
}

void GameInfoView::SetText(HudText which, const std::string& text) {
    switch (which) {
        case HudText::CurrentSpeed: Set(txtCurrentSpeed, text); break;
        case HudText::Minute: Set(txtMinute, text); break;
        case HudText::Second: Set(txtSecond, text); break;
        case HudText::MilliSecond: Set(txtMilliSecond, text); break;
        case HudText::Rank: Set(txtRank, text); break;
        case HudText::CarsNum: Set(txtCarsNum, text); break;
        case HudText::Lap: Set(txtLap, text); break;
        case HudText::NexteltminationTime: Set(txtNexteltminationTime, text); break;
    }
}

// Totals carry their own slash and the current lap does not: Show(1, 6, 3) writes "/6", "/3" and
// "1". SetText adds no slash, so a caller updating CarsNum there must supply it.
void GameInfoView::Show(int lap, int carNum, int lapNum) {
    Set(txtCarsNum, std::string("/").append(std::to_string(carNum)));
    Set(txtLapNum, std::string("/").append(std::to_string(lapNum)));
    Set(txtLap, std::to_string(lap));
}

void GameInfoView::ShowLimitTime(float time) {
    const int whole = static_cast<int>(time);
    // The fraction is scaled to hundredths and rounded to the nearest: 75.25 gives whole 75 and
    // hundredths 25, shown as "01:15:25".
    const int hundredths = static_cast<int>((time - static_cast<float>(whole)) * 100.f + 0.5f) % 100;
    char b[32];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", whole / 60, whole % 60, hundredths);
    Set(txtOneStar, b);
    Active(txtOneStar, true);
    // An active text stays invisible under an inactive parent, so the parent is switched on too.
    if (Text* t = txtOneStar.get())
        if (GameObject* parent = t->gameObject()->parent()) parent->SetActive(true);
}

void GameInfoView::ShowNiXing() {
    show = true;
    // Ends the earlier loop first, otherwise two would blink the same image and double the sound.
    // The new loop starts by showing the image, so it doesn't matter where the old one stopped.
    StopRoutine(nixing_);
    nixing_ = StartRoutine(Nixing());
}

// Each cycle lasts one second, half on and half off. HideNiXing only clears the flag, which is
// read at the top of a cycle, so the image is already off when the routine ends.
Routine GameInfoView::Nixing() {
    for (;;) {
        if (!show) co_return;
        if (Image* img = imgNixing.get()) img->gameObject()->SetActive(true);
        if (SoundManager::Instance) SoundManager::Instance->PlayAudio("wrong");
        co_await Seconds(0.5f);
        if (Image* img = imgNixing.get()) img->gameObject()->SetActive(false);
        co_await Seconds(0.5f);
    }
}

void GameInfoView::ShowtxtOut(const std::string& str) {
    Set(txtOut, str);
    // Without this, the timer of an earlier message would hide the new one before its full second.
    StopRoutine(hideOut_);
    hideOut_ = StartRoutine(HideOut());
}

Routine GameInfoView::HideOut() {
    Active(txtOut, true);
    co_await Seconds(1.f);
    Active(txtOut, false);
}

void GameInfoView::ShowPlayerOutTime(const std::string& str) {
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio("timeout");
    Set(txtPlayerOutTime, str);
    Active(txtPlayerOutTime, true);
    // Arms the countdown in Update. A repeated call restarts it from full size.
    outTimeLeft_ = 0.9f;
    if (Text* t = txtPlayerOutTime.get()) t->fontSize = 100;
}

void GameInfoView::Update() {
    // Negative means idle. The size falls in a straight line from 100 to 20: with 0.45 s left k is
    // 0.5 and the font size is 60.
    if (outTimeLeft_ < 0) return;
    outTimeLeft_ -= Time::deltaTime();
    Text* t = txtPlayerOutTime.get();
    if (!t) return;
    const float k = std::max(0.f, outTimeLeft_) / 0.9f;  // 1 at the start, 0 at the end
    t->fontSize = static_cast<int>(20.f + 80.f * k);
    if (outTimeLeft_ <= 0) {
        // Sets the idle mark explicitly, because a countdown landing on exactly 0 would pass the
        // test at the top again.
        outTimeLeft_ = -1;
        t->gameObject()->SetActive(false);
    }
}

void GameInfoView::ShowRankChange(int rank) {
    if (!rankAni) return;
    // At first rankAni points to a template. The first call clones it, under rankAniPos if set or
    // else under this view, and repoints rankAni at the clone. The flag makes later calls reuse
    // that clone.
    if (!isInstance) {
        GameObject* parent = rankAniPos ? rankAniPos->gameObject() : gameObject();
        GameObject* copy = Instantiate(rankAni->gameObject(), parent);
        copy->SetActive(true);
        rankAni = copy->GetComponent<RankAni>();
        isInstance = true;
    }
    RankAni* badge = rankAni.get();
    if (!badge) return;
    // Bad picture data is logged rather than passed on, and the badge still plays its animation.
    try {
        badge->SetImg(rank);
    } catch (const DataError& e) {
        Log::Error(e.what());
    }
    badge->ShowAni();
}

// Destroys the whole group around the countdown text, the same parent that PrepareWeedOut switches
// on.
void GameInfoView::DestroySomeThing() {
    if (Text* t = txtNexteltminationTime.get())
        if (GameObject* group = t->gameObject()->parent()) Destroy(group);
}

void GameInfoView::ShowLapCounter() {
    if (Text* t = txtLap.get())
        if (GameObject* parent = t->gameObject()->parent()) parent->SetActive(true);
    Active(txtLap, true);
}

void GameInfoView::PrepareWeedOut() {
    if (Text* t = txtNexteltminationTime.get())
        if (GameObject* group = t->gameObject()->parent()) group->SetActive(true);
    Active(txtNexteltminationTime, true);
    Active(txtOut, false);
    // This starting text stands until SetText writes NexteltminationTime.
    Set(txtNexteltminationTime, "15");
    Active(txtPlayerOutTime, false);
}

void GameInfoView::SetNosTexts(const std::string& text) {
    for (auto& t : txtNos) Set(t, text);
}

void GameInfoView::SetNosTimeFill(float fill) {
    for (auto& i : imgNostime)
        if (Image* img = i.get()) img->fillAmount = fill;
}

void GameInfoView::SetFuelFill(float fill) {
    if (Image* img = imgFuel.get()) img->fillAmount = fill;
}

}  // namespace apex
