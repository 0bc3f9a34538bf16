/*
 * Declares the window that scenes reach through MessageWindow::Instance and the component that
 * animates a single toast. The window's references are filled through Fields, and Init publishes
 * the instance and wires the buttons. The popup, gift display and toast then each have their own
 * Show method.
 */
#pragma once
// The scene's message window: a confirm-or-cancel popup, rising toasts and a gift display.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/animation_curve.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex {

// One live toast: rises along `positionAc` and fades along `alphaAc` over `aniTime` seconds of
// real time, then removes itself.
class MessageAni : public Component {
    APEX_COMPONENT(MessageAni)
public:
    // Seconds since the toast appeared; Update divides it by aniTime to read the curves.
    float timer = 0;
    bool showing = false;
    float aniTime = 1;
    float waitTime = 0;
    Ref<RectTransform> rct;
    AnimationCurve positionAc;
    // Height that positionAc scales: a curve value of 0.5 puts the toast at y = 10.
    float posY = 20;
    AnimationCurve alphaAc;
    Ref<Image> img;
    Ref<Text> txt;
    // Tint of the toast image; its alpha is overwritten from alphaAc on each update.
    Color ctemp{1, 1, 1, 1};

    void Fields(FieldVisitor& v) override {
        v("timer", timer);
        v("aniTime", aniTime);
        v("waitTime", waitTime);
        v("rct", rct);
        v("positionAc", positionAc);
        v("posY", posY);
        v("alphaAc", alphaAc);
        v("img", img);
        v("txt", txt);
    }
    void Awake() override;
    void Update() override;
    void SetText(const std::string& str);
    void HideAni();
};

// Holds one popup and one gift display, so a new message replaces the content of the last one,
// while toasts are copies and can overlap.
class MessageWindow : public Component {
    APEX_COMPONENT(MessageWindow)
public:
    static inline MessageWindow* Instance = nullptr;

    Ref<GameObject> tanchang;
    Ref<Text> txtMessageTanKuang;
    Ref<Button> btnBuy;
    Ref<Button> btnCanel;
    Ref<GameObject> Props;
    Ref<Image> gift;
    Ref<Text> giftnum;
    Ref<Button> btnClose;  // optional
    // One-shot callback of the gift display; Hide clears it and then runs it.
    std::function<void()> HandAction;
    // Template for toasts; ShowMessageTusi copies it, and without it no toast appears.
    Ref<MessageAni> tusi;

    void Fields(FieldVisitor& v) override {
        v("tanchang", tanchang);
        v("txtMessageTanKuang", txtMessageTanKuang);
        v("btnBuy", btnBuy);
        v("btnCanel", btnCanel);
        v("Props", Props);
        v("gift", gift);
        v("giftnum", giftnum);
        v("btnClose", btnClose);
        v("tusi", tusi);
    }
    void OnDestroy() override {
        // A window that has already been replaced as Instance must not clear its successor.
        if (Instance == this) Instance = nullptr;
    }

    void Init();
    void ShowMessageTangKuang(const std::string& msg, std::function<void()> action);
    void ShowMessageTusi(const std::string& mes);
    void ShowGiftOrAward(const std::shared_ptr<Sprite>& sp, const std::string& str, std::function<void()> action = {});
    void Hide();
};

}  // namespace apex
