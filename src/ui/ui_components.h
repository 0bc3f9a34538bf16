#pragma once
// Small self-driving widget animations attached in the scenes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/animation_curve.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex {

class CustomAnimation : public Component {
public:
    float timer = 0;
    bool showing = false;
    float aniTime = 1;
    float waitTime = 0;
    bool Showing() const { return showing; }
    virtual void ShowAni() = 0;
    virtual void HideAni() = 0;
    void Fields(FieldVisitor& v) override {
        v("timer", timer);
        v("aniTime", aniTime);
        v("waitTime", waitTime);
    }
};

// Result stamp: scales in and fades along its curves, then stops (the stamp stays visible).
class SettleAni : public CustomAnimation {
    APEX_COMPONENT(SettleAni)
public:
    AnimationCurve scaleAc, alphaAc;
    Ref<Image> img;
    Color ctemp{1, 1, 1, 1};
    std::function<void()> OnComplete;
    void Fields(FieldVisitor& v) override {
        CustomAnimation::Fields(v);
        v("scaleAc", scaleAc);
        v("alphaAc", alphaAc);
        v("img", img);
    }
    void ShowAni() override;
    void HideAni() override;
    void Update() override;
};

// Position-change badge: rises, scales and fades, then hides.
class RankAni : public CustomAnimation {
    APEX_COMPONENT(RankAni)
public:
    Ref<RectTransform> rct;
    AnimationCurve positionAc, scaleAc, alphaAc;
    float posY = 20;
    Ref<Image> img;
    Color ctemp{1, 1, 1, 1};
    std::vector<std::shared_ptr<Sprite>> sps;  // one per race position, from position 1
    void Fields(FieldVisitor& v) override {
        CustomAnimation::Fields(v);
        v("rct", rct);
        v("positionAc", positionAc);
        v("scaleAc", scaleAc);
        v("alphaAc", alphaAc);
        v("posY", posY);
        v("img", img);
        v("sps", sps);
    }
    void ShowAni() override;
    void HideAni() override;
    void Update() override;
    void SetImg(int rank);  // throws DataError when no picture exists for `rank`
    void SetText(const std::string&) {}
};

// Banner sliding across the screen along `positionAc` after `waitTime`.
class MoveAni : public CustomAnimation {
    APEX_COMPONENT(MoveAni)
public:
    Ref<RectTransform> rct;
    Ref<Image> img;
    AnimationCurve positionAc;
    float posx = 0;
    void Fields(FieldVisitor& v) override {
        CustomAnimation::Fields(v);
        v("rct", rct);
        v("img", img);
        v("positionAc", positionAc);
        v("posx", posx);
    }
    void ShowAni() override;
    void HideAni() override;
    void Update() override;
};

// Ping-pong between `min` and `tomax` every `zq` seconds.
struct PingPong {
    static float Step(bool& add, float& timer, float zq, float dt);  // returns the 0..1 fraction
};

class ColorAni : public Component {
    APEX_COMPONENT(ColorAni)
public:
    bool add = false;
    float timer = 0;
    Color min{1, 1, 1, 1}, tomax{1, 1, 1, 1};
    float zq = 0.5f;
    Ref<Text> txt;
    Ref<Image> img;
    void Fields(FieldVisitor& v) override {
        v("add", add);
        v("timer", timer);
        v("min", min);
        v("tomax", tomax);
        v("zq", zq);
        v("txt", txt);
        v("img", img);
    }
    void Update() override;
    void StartShow(bool show);
};

class ColorAAni : public Component {
    APEX_COMPONENT(ColorAAni)
public:
    bool add = false;
    float timer = 0;
    Color min{1, 1, 1, 1}, tomax{1, 1, 1, 1};
    float zq = 0.5f;
    Ref<Image> img;
    void Fields(FieldVisitor& v) override {
        v("add", add);
        v("timer", timer);
        v("min", min);
        v("tomax", tomax);
        v("zq", zq);
        v("img", img);
    }
    void Update() override;
    void StartShow(bool show);
};

// Scale pulse on real time, so it keeps going in a paused race.
class GiftAni : public Component {
    APEX_COMPONENT(GiftAni)
public:
    bool add = false;
    float timer = 0;
    Vector3 min{1, 1, 1}, tomax{1, 1, 1};
    float zq = 0.5f;
    void Fields(FieldVisitor& v) override {
        v("add", add);
        v("timer", timer);
        v("min", min);
        v("tomax", tomax);
        v("zq", zq);
    }
    void Update() override;
};

class GiftScale : public Component {
    APEX_COMPONENT(GiftScale)
public:
    AnimationCurve ac;
    float timer = 0;
    void Fields(FieldVisitor& v) override {
        v("ac", ac);
        v("timer", timer);
    }
    void OnEnable() override { timer = 0; }
    void Update() override;
};

class ChangeScale : public Component {
    APEX_COMPONENT(ChangeScale)
public:
    AnimationCurve anic;
    Vector3 temp;
    float time = 0;
    void Fields(FieldVisitor& v) override {
        v("anic", anic);
        v("temp", temp);
        v("time", time);
    }
    void Update() override;
};

// Grows the object from nothing to its authored scale over one second.
class FontAni : public Component {
    APEX_COMPONENT(FontAni)
public:
    float speed = 0;
    float f = 0;
    Vector3 currentScale;
    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("f", f);
    }
    void Start() override;
    void Update() override;
};

class HandAni : public Component {
    APEX_COMPONENT(HandAni)
public:
    Vector3 target{1, 1, 1};
    bool max = false;
    float timer = 0;
    void Fields(FieldVisitor& v) override {
        v("target", target);
        v("max", max);
        v("timer", timer);
    }
    void Update() override;
};

// The 3-2-1 after resuming a paused race, on real time; runs its action once at the end.
class PauseAni : public Component {
    APEX_COMPONENT(PauseAni)
public:
    std::function<void()> action;
    Ref<Image> img;
    float t = 0;
    int num = 0;
    std::vector<std::shared_ptr<Sprite>> daosu;  // pictures of 1, 2 and 3
    int fontsize = 50;
    void Fields(FieldVisitor& v) override {
        v("img", img);
        v("t", t);
        v("num", num);
        v("daosu", daosu);
        v("fontsize", fontsize);
    }
    void Show(std::function<void()> a);
    void Update() override;

private:
    void SetPicture(int index);
};

// Scrolls a renderer's texture. The renderer side is reached through `SetOffsetWriter`, which the
// rendering layer installs (material index, property name, offset).
class UVAni : public Component {
    APEX_COMPONENT(UVAni)
public:
    using OffsetWriter = std::function<bool(GameObject& obj, int materialIndex, const std::string& property, Vector2 offset)>;
    int materialIndex = 0;
    Vector2 uvAnimationRate{1, 0};
    std::string textureName = "_MainTex";
    Vector2 uvOffset{0, 0};
    void Fields(FieldVisitor& v) override {
        v("materialIndex", materialIndex);
        v("uvAnimationRate", uvAnimationRate);
        v("textureName", textureName);
        v("uvOffset", uvOffset);
    }
    void LateUpdate() override;
    static void SetOffsetWriter(OffsetWriter w) { writer_ = std::move(w); }

private:
    static inline OffsetWriter writer_;
    bool warned_ = false;
};

class NosRotate : public Component {
    APEX_COMPONENT(NosRotate)
public:
    float speed = 5;
    std::vector<Ref<Transform>> noss;
    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("noss", noss);
    }
    void Update() override;
};

class MyRotate : public Component {
    APEX_COMPONENT(MyRotate)
public:
    float speed = 1;
    std::vector<Ref<Transform>> trans;
    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("trans", trans);
    }
    void Update() override;
};

// Hides the object and its children when it first runs and shows them all `delayTime` seconds
// later (the timer lives outside the hidden object).
class Delay : public Component {
    APEX_COMPONENT(Delay)
public:
    float delayTime = 1;
    void Fields(FieldVisitor& v) override { v("delayTime", delayTime); }
    void Start() override;
    void ShowAll();
};

}  // namespace apex
