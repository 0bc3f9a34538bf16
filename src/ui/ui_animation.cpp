/*
 * Animates widgets with routines that write a new value each frame. Most public methods wrap their
 * target in a Ref, capture it in a small write function and pass that to Transition, which owns
 * the timing. Number counting, delayed showing and the tip have routines of their own. The calls
 * return before the animation is over, so each routine looks its target up again after waiting and
 * stops or skips the write when it is gone.
 */
#include "ui/ui_animation.h"

#include <algorithm>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace apex {
namespace {

// Wait `waitTime` (0 still lasts a frame), reset, wait a frame, then write from + (to - from) * r
// each frame; the frame that reaches `time` writes exactly `to`. `write` returns false once its
// target is gone.
Routine Transition(float time, float waitTime, std::function<bool(float ratio, bool last)> write) {
    co_await Seconds(waitTime);
    float timer = 0;
    co_await NextFrame();
    while (true) {
        // The first write already includes one frame's time, so `from` itself is normally not
        // written. With time 0.5 and frames of 0.2 the ratios are 0.4, 0.8 and then 1 as the last.
        timer += Time::deltaTime();
        // Testing for a time of 0 or less first avoids the division below and makes the first
        // write the final one.
        const bool last = time <= 0 || timer >= time;
        if (!write(last ? 1.f : std::min(timer / time, 1.f), last)) co_return;
        if (last) co_return;
        co_await NextFrame();
    }
}

float Mix(float a, float b, float r) { return a + (b - a) * r; }
Vector3 Mix(Vector3 a, Vector3 b, float r, bool last) {
    // Returns b itself on the last step, because a + (b - a) can miss b by a rounding error.
    return last ? b : Vector3{Mix(a.x, b.x, r), Mix(a.y, b.y, r), Mix(a.z, b.z, r)};
}
Color Mix(Color a, Color b, float r, bool last) {
    return last ? b : Color{Mix(a.r, b.r, r), Mix(a.g, b.g, r), Mix(a.b, b.b, r), Mix(a.a, b.a, r)};
}

Routine AfterSeconds(float time, Ref<GameObject> obj, bool show) {
    co_await Seconds(time);
    // The object may have been destroyed during the wait, hence the lookup at this point.
    if (GameObject* g = obj.get()) g->SetActive(show);
}

Routine CountText(Ref<Text> txt, int from, int to, float time, float waitTime) {
    // Unlike Transition, a wait of 0 adds no extra frame here.
    if (waitTime != 0) co_await Seconds(waitTime);
    float timer = 0;
    if (from >= to) co_return;  // counting only goes up; the text keeps its value
    while (timer < time) {
        co_await NextFrame();
        timer += Time::deltaTime();
        Text* t = txt.get();
        if (!t) co_return;
        // Computed in double so that large numbers keep their digits. The cast below drops the
        // fraction: from 0 to 10 at ratio 0.55 shows 5. The cap at 1 makes the last write exactly
        // `to`.
        const double v = from + static_cast<double>(to - from) * std::min(timer / time, 1.f);
        t->text = std::to_string(static_cast<long long>(v));
    }
}
}  // namespace

void UIAnimation::ShowOrHideObject(GameObject* obj, float time, bool show) {
    if (obj) StartRoutine(AfterSeconds(time, Ref<GameObject>(obj), show));
}

void UIAnimation::TransFontNum(Text* txt, int from, int to, float time, float waitTime) {
    // Equal numbers start nothing and leave the text untouched, so the caller has to have set it
    // already.
    if (!txt || from == to) return;
    Routines::Start(this, CountText(Ref<Text>(txt), from, to, time, waitTime), txt->gameObject());
}

void UIAnimation::TransFontSize(Text* txt, int from, int to, float time, bool hide) {
    if (!txt) return;
    // The lambda copies this Ref along with the other arguments. It runs after this method has
    // returned, when the raw pointer may no longer be valid.
    Ref<Text> r(txt);
    Routines::Start(
        this,
        Transition(time, 0,
                   [=](float k, bool last) {
                       Text* t = r.get();
                       if (!t) return false;
                       // Sizes are whole numbers, so steps in between are cut down: 20 to 40 at
                       // 0.33 gives 26.
                       t->fontSize =
                           last ? to : static_cast<int>(Mix(static_cast<float>(from), static_cast<float>(to), k));
                       if (last && hide) t->gameObject()->SetActive(false);
                       return true;
                   }),
        txt->gameObject());
}

// Does not write `from` before the wait is over, so the widget stays where it is until then. It
// also leaves the active state alone.
void UIAnimation::TransfromPosition(RectTransform* rect, Vector3 from, Vector3 to, float time, float waitTime) {
    if (!rect) return;
    Ref<RectTransform> r(rect);
    Routines::Start(this,
                    Transition(time, waitTime,
                               [=](float k, bool last) {
                                   RectTransform* t = r.get();
                                   if (!t) return false;
                                   t->SetLocalPosition(Mix(from, to, k, last));
                                   return true;
                               }),
                    rect->gameObject());
}

// Chosen only when `hide` is passed, even as false; a call without it gets the overload above,
// which never activates the target.
void UIAnimation::TransfromPosition(RectTransform* rect, Vector3 from, Vector3 to, float time, float waitTime,
                                    bool hide) {
    if (!rect) return;
    Ref<RectTransform> r(rect);
    Routines::Start(this,
                    Transition(time, waitTime,
                               [=](float k, bool last) {
                                   RectTransform* t = r.get();
                                   if (!t) return false;
                                   // Tested on each write, so a target switched off by other code
                                   // during the move is switched on again.
                                   if (!t->gameObject()->activeSelf()) t->gameObject()->SetActive(true);
                                   t->SetLocalPosition(Mix(from, to, k, last));
                                   // Hides only after the end position is written, so the widget
                                   // is already in place when it is next shown.
                                   if (last && hide) t->gameObject()->SetActive(false);
                                   return true;
                               }),
                    rect->gameObject());
}

// Blends alpha with the other channels, so it serves for fades, and activates the image's object
// at the first write.
void UIAnimation::TransfromColor(Image* img, Color from, Color to, float time, float waitTime) {
    if (!img) return;
    Ref<Image> r(img);
    Routines::Start(this,
                    Transition(time, waitTime,
                               [=](float k, bool last) {
                                   Image* i = r.get();
                                   if (!i) return false;
                                   if (!i->gameObject()->activeSelf()) i->gameObject()->SetActive(true);
                                   i->color = Mix(from, to, k, last);
                                   return true;
                               }),
                    img->gameObject());
}

void UIAnimation::TransfromScale(RectTransform* rect, Vector3 from, Vector3 to, float time, float waitTime) {
    if (!rect) return;
    Ref<RectTransform> r(rect);
    Routines::Start(this,
                    Transition(time, waitTime,
                               [=](float k, bool last) {
                                   RectTransform* t = r.get();
                                   if (!t) return false;
                                   t->SetLocalScale(Mix(from, to, k, last));
                                   return true;
                               }),
                    rect->gameObject());
}

void UIAnimation::TransfromRatote(Transform* tr, Vector3 from, Vector3 to, float time, float waitTime) {
    if (!tr) return;
    // Sets the start angles at once, so the object already holds them during the wait.
    tr->SetLocalEulerAngles(from);
    Ref<GameObject> g(tr->gameObject());
    Routines::Start(this,
                    Transition(time, waitTime,
                               [=](float k, bool last) {
                                   GameObject* o = g.get();
                                   if (!o) return false;
                                   // Each angle is mixed as a plain number, not along the shortest
                                   // turn: 350 to 10 passes through 180 at the halfway point.
                                   o->transform()->SetLocalEulerAngles(Mix(from, to, k, last));
                                   return true;
                               }),
                    tr->gameObject());
}

// Plays the scale curve over tipTime, then hides the object. Both ways out clear `showing`; a path
// that left it set would make TipViewAni ignore later tips.
Routine UIAnimation::TipRoutine(Ref<RectTransform> rect) {
    float timer = Time::deltaTime();
    while (timer < tipTime) {
        co_await NextFrame();
        RectTransform* r = rect.get();
        if (!r) {
            showing = false;
            co_return;
        }
        timer += Time::deltaTime();
        // The timer is not capped, so the last sample can lie slightly past 1: with tipTime 0.5
        // and timer 0.52 it is 1.04.
        const float s = anic.Evaluate(tipTime > 0 ? timer / tipTime : 1.f);
        r->SetLocalScale({s, s, 0});
    }
    if (RectTransform* r = rect.get()) r->gameObject()->SetActive(false);
    showing = false;
}

// Plays one tip at a time; a call during a running tip is dropped, not queued. It does not
// activate the rect, so the caller must show it.
void UIAnimation::TipViewAni(RectTransform* rect) {
    if (showing || !rect) return;
    // Set before the start because the routine clears it; in the other order, a routine that
    // finished during the start would leave the flag stuck.
    showing = true;
    StartRoutine(TipRoutine(Ref<RectTransform>(rect)));
}

}  // namespace apex
