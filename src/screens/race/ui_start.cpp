/*
 * Runs the countdown before a race as one timed coroutine. Enabling the component fills in the
 * level texts, hides the race HUD and hooks GamePlay::intro; Begin then starts StartGame once,
 * from that hook or directly when the race is already built. StartGame moves through numbered
 * steps that slide the text rows, fade the overlay image and switch the count objects, calls
 * GameStart, and at the end destroys its own object.
 */
#include "screens/race/ui_start.h"

#include "audio/sound_manager.h"
#include "cameras/car_camera.h"
#include "cameras/intro_cameras.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "progression/map_manager.h"
#include "race/game_mgr.h"
#include "race/game_play.h"
#include "race/level.h"
#include "race/race_hud.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_animation.h"

namespace apex {

namespace {
// Stays silent when there is no sound manager.
void Play(const char* clip) {
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio(clip);
}
}  // namespace

void UIStart::Fields(FieldVisitor& v) {
    v("infoPos", infoPos);
    v("image", image);
    v("txtName", txtName);
    v("txtDesc", txtDesc);
    v("txtPrice", txtPrice);
    v("img0", img0);
    v("img1", img1);
    v("img2", img2);
}

void UIStart::OnEnable() {
    // A second enable must not add the text components again.
    if (started_) return;
    started_ = true;
    if (Map* m = MapManager::Instance ? MapManager::Instance->currentMap : nullptr) {
        if (Text* t = txtName.get()) t->gameObject()->AddComponent<UIWjTextInt>()->Init(m->level_name);
        if (Text* t = txtDesc.get()) t->gameObject()->AddComponent<UIWjTextInt>()->Init(m->des);
        // award[2] needs at least three entries: {100, 200, 300} shows 300, while two entries show
        // 0.
        if (Text* t = txtPrice.get()) t->text = m->award.size() > 2 ? std::to_string(m->award[2]) : "0";
    }
    if (RaceInfoHud* h = RaceInfoHud::Instance) h->ShowInfo(false);
    if (RaceButtonsHud* b = RaceButtonsHud::Instance) b->HidePanel();
    if (Image* img = image.get()) img->color = Color::clear();
    // The race builds itself once the scene is up, then hands itself to the intro.
    GamePlay::intro = [this](GamePlay& gp) { Begin(gp); };
    // The race may have been built before this component was enabled, and the hook set above would
    // then come too late.
    if (GamePlay* gp = GamePlay::Instance; gp && GameMgr::Instance && GameMgr::Instance->gameControll) Begin(*gp);
}

// The hook captures this, so it must not outlive the component.
void UIStart::OnDestroy() { GamePlay::intro = nullptr; }

void UIStart::Begin(GamePlay& gp) {
    // Both the hook and OnEnable can get here; a second StartGame would run another count over the
    // first.
    if (begun_) return;
    begun_ = true;
    // The start banner goes up as the last start shot ends.
    if (Level* level = gp.currentLevel.get())
        if (GameObject* go = level->Go.get()) go->SetActive(false);
    StartRoutine(StartGame());
}

// Moves the rows along x and keeps their y and z; delays[i] belongs to row i. A missing row is
// skipped, and without a UIAnimation the rows jump straight to the target.
void UIStart::SlideRows(float toX, const float (&delays)[3]) {
    RectTransform* rows[] = {img0.get(), img1.get(), img2.get()};
    for (int i = 0; i < 3; ++i) {
        RectTransform* r = rows[i];
        if (!r) continue;
        Vector3 from = r->localPosition();
        Vector3 to{toX, from.y, from.z};
        if (UIAnimation* a = UIAnimation::Instance)
            a->TransPos(r, from, to, 0.3f, delays[i]);
        else
            r->SetLocalPosition(to);
    }
}

Routine UIStart::StartGame() {
    GamePlay* gp = GamePlay::Instance;
    CameraLookScene* cls = gp ? gp->cls.get() : nullptr;
    // Read before any row moves, because both the slide in and the slide out are measured from it.
    const float infoX = infoPos ? infoPos->localPosition().x : 0.f;

    step_ = 0;
    if (cls) cls->StartRoutine(cls->LookScene());
    co_await NextFrame();

    step_ = 1;
    SlideRows(infoX, {0, 0.3f, 0.6f});
    // The texts stay up for the fly-over's current timer; with no fly-over the wait is zero.
    co_await Seconds(cls ? cls->current.timer : 0.f);

    // From here the beats keep to one clock, so frame rounding never adds up over the count.
    const float dipStart = Time::time();
    // Marks count from dipStart, not from the previous wait: if the 2.0 mark is noticed at 2.02,
    // the next one is still due at 2.5, not 2.52.
    auto at = [dipStart](float mark) { return Until([dipStart, mark] { return Time::time() >= dipStart + mark; }); };

    // ImageAlphaa needs 0.5 s to reach black, so the camera change at the 0.5 mark happens behind
    // a dark screen.
    step_ = 2;
    StartRoutine(ImageAlphaa());
    co_await at(0.5f);

    step_ = 3;
    gp = GamePlay::Instance;
    cls = gp ? gp->cls.get() : nullptr;
    if (cls) {
        if (Transform* c = cls->cameraTran.get()) c->gameObject()->SetActive(false);
        Destroy(cls->gameObject());
    }
    if (gp) gp->StarGame();
    // With infoX at 120 the rows leave to -380.
    SlideRows(infoX - kSlideOut, {0, 0.1f, 0.2f});
    if (CarCamera* cc = CarCamera::Instance; cc && cc->cam) cc->cam->SetEnabled(false);
    Play("go1");
    // Shows fonts[n] and hides the rest: showOnly(1) turns 0 and 2 off. The start animation is
    // fetched on each call instead of being held across the waits.
    auto showOnly = [](int n) {
        CameraStartAni* csa = GamePlay::Instance ? GamePlay::Instance->csa.get() : nullptr;
        if (!csa) return;
        for (size_t i = 0; i < csa->fonts.size(); ++i)
            if (GameObject* f = csa->fonts[i].get()) f->SetActive(static_cast<int>(i) == n);
    };
    showOnly(0);
    co_await at(2.0f);

    // The fade to black lasts 0.5 s, the gap between the 2.0 and 2.5 marks, so the next number
    // appears while the screen is dark.
    step_ = 4;
    StartRoutine(ImageAlpha());
    co_await at(2.5f);

    step_ = 5;
    StartRoutine(ImageAlphaBlack());
    Play("go1");
    showOnly(1);
    co_await at(4.0f);

    step_ = 6;
    StartRoutine(ImageAlpha());
    co_await at(4.5f);

    step_ = 7;
    StartRoutine(ImageAlphaBlack());
    Play("go1");
    showOnly(2);
    if (SoundManager::Instance) SoundManager::Instance->PlayAudioUninterrupted("engine", false);
    co_await at(6.0f);

    step_ = 8;
    StartRoutine(ImageAlpha());
    co_await at(6.5f);

    step_ = 9;
    StartRoutine(ImageAlphaBlack());
    // The race starts at the 6.5 mark, while the overlay is still clearing.
    if (GameMgr::Instance) GameMgr::Instance->GameStart();
    Play("go4");
    if (CameraStartAni* csa = GamePlay::Instance ? GamePlay::Instance->csa.get() : nullptr)
        for (auto& f : csa->fonts)
            if (GameObject* g = f.get()) Destroy(g);
    co_await Seconds(5);

    step_ = 10;
    if (GamePlay* p = GamePlay::Instance)
        if (Level* level = p->currentLevel.get())
            if (GameObject* fire = level->fireStartPos.get()) fire->SetActive(false);
    step_ = 11;
    Destroy(gameObject());
}

Routine UIStart::Fade(Color from, Color to, float duration) {
    float elapsed = 0;
    while (true) {
        // The colour is written before the end test, so the last pass paints at a ratio of 1 or
        // more and the fade does not stop short of its target. The duration divides here and must
        // be above zero.
        if (Image* img = image.get()) img->color = Color::Lerp(from, to, elapsed / duration);
        if (elapsed >= duration) co_return;
        co_await NextFrame();
        // Unscaled: the last dip clears as the start signal is given, and the tutorial freezes the
        // race at that very moment; a scaled fade would leave the screen black under its prompt.
        elapsed += Time::unscaledDeltaTime();
    }
}

Routine UIStart::ImageAlpha() { return Fade(Color::clear(), Color::black(), 0.5f); }
Routine UIStart::ImageAlphaBlack() { return Fade(Color::black(), Color::clear(), 0.3f); }
Routine UIStart::ImageAlphaa() {
    co_await Fade(Color::clear(), Color::black(), 0.5f);
    co_await Fade(Color::black(), Color::clear(), 0.5f);
}

}  // namespace apex
