#pragma once
// Base of every full-screen panel: one live instance per panel type, a root object shown and
// hidden, and button binding with arguments fixed at binding time.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "ui/language.h"

namespace apex {

using RegisterNull = std::function<void()>;
using RegisterName = std::function<void(const std::string& btnName)>;
using RegisterNum = std::function<void(int num)>;
using RegisterBool = std::function<void(bool b)>;
using RegisterTwoBool = std::function<void(bool b, bool b2)>;
using RegisterButton = std::function<void(Button* btn)>;
using RegisterGameObj = std::function<void(GameObject* go)>;
using RegisterButtonInt = std::function<void(Button* btn, int i)>;
using RegisterButtonLanguage = std::function<void(LanguageType lt)>;

template <class T>
class PanelBase : public Component {
public:
    static inline T* Instance = nullptr;
    Ref<GameObject> UIRoot;

    void Fields(FieldVisitor& v) override { v("UIRoot", UIRoot); }

    // The creation hook runs once, when the component wakes (before the scene's panels show).
    void Awake() override { OnCreate(); }
    void OnDestroy() override {
        if (Instance == static_cast<T*>(this)) Instance = nullptr;
    }

    virtual void OnCreate() { Instance = static_cast<T*>(this); }
    virtual void Show() {
        if (GameObject* r = UIRoot.get()) r->SetActive(true);
    }
    virtual void Hide() {
        if (GameObject* r = UIRoot.get()) r->SetActive(false);
    }

    // Each overload adds one listener; earlier listeners stay. Arguments are copied now.
    void RegisterBtn(Button* btn, RegisterGameObj reg, GameObject* go) {
        if (!btn) return;
        Ref<GameObject> g(go);
        btn->onClick.AddListener([reg, g] { reg(g.get()); });
    }
    void RegisterBtn(Button* btn, RegisterNull reg) {
        if (btn) btn->onClick.AddListener([reg] { reg(); });
    }
    void RegisterBtn(Button* btn, RegisterName reg) {
        if (!btn) return;
        Ref<Button> b(btn);
        btn->onClick.AddListener([reg, b] {
            if (Button* p = b.get()) reg(p->gameObject()->name);  // the name as it is at press time
        });
    }
    void RegisterBtn(Button* btn, RegisterNum reg, int num) {
        if (btn) btn->onClick.AddListener([reg, num] { reg(num); });
    }
    void RegisterBtn(Button* btn, RegisterBool reg, bool b) {
        if (btn) btn->onClick.AddListener([reg, b] { reg(b); });
    }
    void RegisterBtn(Button* btn, RegisterButton reg) {
        if (!btn) return;
        Ref<Button> b(btn);
        btn->onClick.AddListener([reg, b] { reg(b.get()); });
    }
    void RegisterBtn(Button* btn, RegisterButtonInt reg, int i) {
        if (!btn) return;
        Ref<Button> b(btn);
        btn->onClick.AddListener([reg, b, i] { reg(b.get(), i); });
    }
    void RegisterBtn(Button* btn, RegisterTwoBool reg, bool b1, bool b2) {
        if (btn) btn->onClick.AddListener([reg, b1, b2] { reg(b1, b2); });
    }
    void RegisterBtn(Button* btn, RegisterButtonLanguage reg, LanguageType lt) {
        if (btn) btn->onClick.AddListener([reg, lt] { reg(lt); });
    }
    // Convenience for references held as Ref<Button>.
    template <class... A>
    void RegisterBtn(const Ref<Button>& btn, A&&... a) {
        RegisterBtn(btn.get(), std::forward<A>(a)...);
    }
};

// A tappable scene object found by a ray cast (level tiles of the map screen).
class IClick {
public:
    virtual ~IClick() = default;
    virtual void OnClick() = 0;
};

class MyButton : public Component, public IClick {
    APEX_COMPONENT(MyButton)
public:
    std::function<void()> Click;
    void RegisterClick(std::function<void()> action) { Click = std::move(action); }
    void OnClick() override {
        if (Click) Click();
    }
};

}  // namespace apex
