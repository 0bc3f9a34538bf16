/*
 * Drives small per-frame effects on widgets and scene objects: each component advances a timer or
 * applies a fixed step, then writes a scale, position, rotation, colour or texture offset. Most
 * use the scaled frame time, while GiftAni, HandAni and PauseAni use TimeWJ::DeltaTime and so keep
 * moving when the time scale is 0; they need a TimeWJ in the scene to refresh it. Picture and text
 * references are optional and skipped when null. Delay hides its own object, so a separate system
 * counts its time and shows it again.
 */
#include "ui/ui_components.h"

#include <algorithm>

#include "platform/core/device.h"
#include "platform/core/engine_system.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "ui/time_wj.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
Color MixColor(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}
// Falls back to the component's own transform when the reference is unset or its target is gone.
Transform* Target(const Ref<RectTransform>& r, Component& self) {
    RectTransform* rt = r.get();
    return rt ? rt->transform() : self.transform();
}

// Pending Delay reactivations; checked every frame outside the hidden objects.
class DelayTimers : public EngineSystem {
public:
    struct Entry {
        Ref<Delay> delay;
        float due;
    };
    std::vector<Entry> entries;
    void FrameEnd() override {
        // Works on a copy with the member list emptied, because ShowAll activates objects and one
        // of them may add a new Delay entry meanwhile. Entries not yet due are put back, and those
        // whose Delay is gone are dropped.
        auto due = entries;
        entries.clear();
        for (auto& e : due) {
            if (!e.delay) continue;
            if (Time::time() + 1e-6f >= e.due)
                e.delay->ShowAll();
            else
                entries.push_back(e);
        }
    }
    static DelayTimers& Get() {
        static DelayTimers t;
        Systems::Add(&t);
        return t;
    }
};
}  // namespace

void SettleAni::ShowAni() {
    // Remembers the tint, because Update rewrites the whole colour and takes only alpha from the
    // curve.
    if (Image* i = img.get()) ctemp = i->color;
    gameObject()->SetActive(true);
    SetEnabled(true);
}
void SettleAni::HideAni() {
    // Disables the component before the callback, so a callback that calls ShowAni again is not
    // undone. The object itself stays active.
    SetEnabled(false);
    if (OnComplete) OnComplete();
}
void SettleAni::Update() {
    const float t = aniTime > 0 ? timer / aniTime : 1.f;
    transform()->SetLocalScale(Vector3::one() * scaleAc.Evaluate(t));
    if (Image* i = img.get()) i->color = {ctemp.r, ctemp.g, ctemp.b, alphaAc.Evaluate(t)};
    timer += Time::deltaTime();
    if (timer > aniTime) HideAni();
}

// Restarts from the beginning even while running, and uses white so the picture shows untinted.
void RankAni::ShowAni() {
    showing = true;
    gameObject()->SetActive(true);
    ctemp = Color::white();
    timer = 0;
}
void RankAni::HideAni() {
    showing = false;
    gameObject()->SetActive(false);
}
// Samples the curves before advancing the timer: with aniTime 1 and frames of 0.4 they are read at
// 0, 0.4 and 0.8, then the object is hidden. An aniTime of 0 reads them at 1.
void RankAni::Update() {
    const float t = aniTime > 0 ? timer / aniTime : 1.f;
    Transform* tr = Target(rct, *this);
    // The curve gives a fraction of posY; x and z are forced to 0.
    tr->SetLocalPosition({0, positionAc.Evaluate(t) * posY, 0});
    const float s = scaleAc.Evaluate(t);
    tr->SetLocalScale({s, s, s});
    if (Image* i = img.get()) i->color = {ctemp.r, ctemp.g, ctemp.b, alphaAc.Evaluate(t)};
    timer += Time::deltaTime();
    if (timer > aniTime) HideAni();
}
void RankAni::SetImg(int rank) {
    // Ranks count from 1, so rank 1 takes sps[0], and rank 4 with three pictures throws.
    if (rank < 1 || rank > static_cast<int>(sps.size()))
        throw DataError(gameObject()->Path() + ": RankAni.sps has " + std::to_string(sps.size()) +
                        " pictures, none for position " + std::to_string(rank));
    if (Image* i = img.get()) i->sprite = sps[static_cast<size_t>(rank - 1)];
}

void MoveAni::ShowAni() {
    // A curve value of 1 thus means one screen width along x.
    posx = static_cast<float>(Screen::width());
    aniTime += waitTime;
}
void MoveAni::HideAni() { gameObject()->SetActive(false); }
void MoveAni::Update() {
    timer += Time::deltaTime();
    if (timer > waitTime) {
        // ShowAni adds the wait to aniTime, so this gives back the length of the move. After one
        // call with wait 0.5 and length 1, aniTime is 1.5 and a timer of 1 gives t = 0.5.
        const float span = aniTime - waitTime;
        const float t = span > 0 ? (timer - waitTime) / span : 1.f;
        Target(rct, *this)->SetLocalPosition({positionAc.Evaluate(t) * posx, 0, 0});
    }
}

// Moves the caller's timer up and down between 0 and zq and returns its place as 0 to 1. Direction
// changes only at the ends, and `add` carries it in between. With zq 1 and dt 0.4 the timer runs
// 0.4, 0.8, 1.2, 0.8; the clamp returns 1 for the overshoot. A zq of 0 or less returns 1.
float PingPong::Step(bool& add, float& timer, float zq, float dt) {
    float step;
    if (timer >= zq) {
        add = false;
        step = -dt;
    } else if (timer <= 0) {
        add = true;
        step = dt;
    } else {
        step = add ? dt : -dt;
    }
    timer += step;
    return zq > 0 ? std::clamp(timer / zq, 0.f, 1.f) : 1.f;
}

void ColorAni::Update() {
    const Color c = MixColor(min, tomax, PingPong::Step(add, timer, zq, Time::deltaTime()));
    if (Text* t = txt.get()) t->color = c;
    if (Image* i = img.get()) i->color = c;
}
// Stops only this component, so the text stays visible and goes back to white.
void ColorAni::StartShow(bool show) {
    SetEnabled(show);
    if (!show)
        if (Text* t = txt.get()) t->color = Color::white();
}

void ColorAAni::Update() {
    const Color c = MixColor(min, tomax, PingPong::Step(add, timer, zq, Time::deltaTime()));
    if (Image* i = img.get()) i->color = c;
}
// Switches the whole object, unlike ColorAni, and resets the image to white when hiding.
void ColorAAni::StartShow(bool show) {
    gameObject()->SetActive(show);
    if (!show)
        if (Image* i = img.get()) i->color = Color::white();
}

void GiftAni::Update() {
    const float k = PingPong::Step(add, timer, zq, TimeWJ::DeltaTime);
    transform()->SetLocalScale(min + (tomax - min) * k);
}

void GiftScale::Update() {
    // Tested before the step, so the last write can come slightly after 1 second; the scale then
    // stays as it is.
    if (timer > 1) return;
    timer += Time::deltaTime();
    transform()->SetLocalScale(Vector3::one() * ac.Evaluate(timer));
}

void ChangeScale::Update() {
    time += Time::deltaTime();
    const float s = anic.Evaluate(time);
    transform()->SetLocalScale({s, s, temp.z});
}

// Keeps the scale set in the scene as the goal and starts from zero; Update reaches it after one
// second and holds it there.
void FontAni::Start() {
    f = 0;
    currentScale = transform()->localScale();
    transform()->SetLocalScale(Vector3::zero());
}
void FontAni::Update() {
    f += Time::deltaTime();
    transform()->SetLocalScale(currentScale * std::min(f, 1.f));
}

void HandAni::Update() {
    const float dt = TimeWJ::DeltaTime;
    timer += dt;
    const Vector3 s = transform()->localScale();
    // Covers a dt share of the remaining distance, so the motion slows as it nears the target:
    // scale 1 towards 2 with dt 0.02 gives 1.02. The target switches between 1 and 2 about once a
    // second.
    transform()->SetLocalScale(s + (target - s) * dt);
    if (timer > 1) {
        target = max ? Vector3::one() : Vector3{2, 2, 2};
        max = !max;
        timer = 0;
    }
}

void PauseAni::SetPicture(int index) {
    if (index < 0 || index >= static_cast<int>(daosu.size()))
        throw DataError(gameObject()->Path() + ": PauseAni.daosu needs 3 pictures, has " +
                        std::to_string(daosu.size()));
    if (Image* i = img.get()) i->sprite = daosu[static_cast<size_t>(index)];
}
// Starts a countdown from 3 and stores the action for its end. Pictures are indexed from 0, so
// number 3 uses daosu[2].
void PauseAni::Show(std::function<void()> a) {
    UISound::EnableButtonSource();
    UISound::Play("go1");
    action = std::move(a);
    t = 0;
    num = 3;
    SetPicture(2);
    gameObject()->SetActive(true);
}
void PauseAni::Update() {
    const float dt = TimeWJ::DeltaTime;
    // Gains 3 per second, so each number lasts a third of a second and shrinks by about 0.1 before
    // the scale is reset.
    t += dt * 3;
    transform()->SetLocalScale(transform()->localScale() - Vector3::one() * (dt * 0.3f));
    if (t < 1) return;
    transform()->SetLocalScale(Vector3::one());
    t = 0;
    // Takes the number just finished: after 3, num is 2 and picture 1 follows; after 1, the action
    // runs.
    const int was = num--;
    if (was == 1) {
        UISound::Play("go4");
        // Moved out before the call, so an action that replaces the member does not destroy the
        // function being run.
        auto a = std::move(action);
        action = nullptr;
        if (a) a();
        gameObject()->SetActive(false);
    } else {
        SetPicture(num - 1);
        UISound::Play("go1");
    }
}

void UVAni::Awake() { renderer_.Reset(GetComponent<MeshRenderer>()); }

void UVAni::LateUpdate() {
    uvOffset += uvAnimationRate * Time::deltaTime();
    MeshRenderer* r = renderer_.get();
    // Only material 0 is handled; another index or a missing renderer ends in the log below, once
    // per component thanks to warned_.
    if (r && materialIndex == 0) {
        r->material()->SetTextureOffset(textureName, uvOffset);
        return;
    }
    if (!warned_)
        Log::Error(gameObject()->Path(), ": UVAni: ",
                   r ? "the renderer has no material " + std::to_string(materialIndex)
                     : std::string("no MeshRenderer on the object"));
    warned_ = true;
}

void NosRotate::Update() {
    // Turning about its own position spins the object in place around the world's up axis; speed
    // is an angle per frame, not per second.
    for (auto& r : noss)
        if (Transform* t = r.get()) t->RotateAround(t->position(), Vector3::up(), speed);
}

void MyRotate::Update() {
    // Turns around the object's own z axis, again by a fixed angle per frame.
    for (auto& r : trans)
        if (Transform* t = r.get()) t->Rotate({0, 0, speed}, Space::Self);
}

void Delay::Start() {
    for (auto& c : gameObject()->children()) c->SetActive(false);
    gameObject()->SetActive(false);
    // The due time is kept outside the component, since its own object has just been deactivated.
    DelayTimers::Get().entries.push_back({Ref<Delay>(this), Time::time() + delayTime});
}
void Delay::ShowAll() {
    gameObject()->SetActive(true);
    // Activates all direct children, including those that were inactive before Start hid them.
    for (auto& c : gameObject()->children()) c->SetActive(true);
}

}  // namespace apex
