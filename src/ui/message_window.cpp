/*
 * Drives the message window and its toasts. The popup and the gift display share one window
 * object, which Hide closes before running any pending HandAction. A toast is a separate copy of
 * the tusi template that animates itself and is destroyed when its time is up.
 */
#include "ui/message_window.h"

#include "platform/scene_io/scene_io.h"
#include "ui/time_wj.h"
#include "ui/ui_sound.h"

namespace apex {

void MessageAni::Awake() {
    showing = true;
    ctemp = Color::white();
    timer = 0;
}

void MessageAni::Update() {
    // With an aniTime of zero the curves are read at their end, which also avoids dividing by
    // zero.
    const float t = aniTime > 0 ? timer / aniTime : 1.f;
    transform()->SetLocalPosition({0, positionAc.Evaluate(t) * posY, 0});
    const float a = alphaAc.Evaluate(t);
    if (Image* i = img.get()) i->color = {ctemp.r, ctemp.g, ctemp.b, a};
    ctemp.a = a;
    timer += TimeWJ::DeltaTime;
    if (timer > aniTime) HideAni();
}

void MessageAni::SetText(const std::string& str) {
    if (Text* t = txt.get()) t->text = str;
}

void MessageAni::HideAni() {
    showing = false;
    Destroy(gameObject());
}

// Must run before others can reach the window through Instance. It also hides the window and makes
// both cancel and close call Hide.
void MessageWindow::Init() {
    Instance = this;
    gameObject()->SetActive(false);
    if (Button* b = btnCanel.get()) b->onClick.AddListener([this] { Hide(); });
    if (Button* b = btnClose.get()) b->onClick.AddListener([this] { Hide(); });
}

void MessageWindow::ShowMessageTangKuang(const std::string& msg, std::function<void()> action) {
    gameObject()->SetActive(true);
    if (MessageAni* t = tusi.get()) t->gameObject()->SetActive(false);
    if (GameObject* p = tanchang.get()) p->SetActive(true);
    if (Button* b = btnBuy.get()) {
        // Drops the previous caller's action; otherwise one press would run both.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(action));
        // Added after the action, so the window closes once the action has been called.
        b->onClick.AddListener([this] { Hide(); });
    }
    if (Text* t = txtMessageTanKuang.get()) t->text = msg;
}

void MessageWindow::ShowMessageTusi(const std::string& mes) {
    MessageAni* tmpl = tusi.get();
    if (!tmpl) return;
    // Under the window's parent, so the toast shows while the window itself is hidden.
    GameObject* copy = Instantiate(tmpl->gameObject(), gameObject()->parent());
    if (!copy) return;
    copy->transform()->SetLocalScale({1, 1, 1});
    copy->transform()->SetLocalPosition({0, 0, 0});
    // The template may be inactive, as ShowMessageTangKuang switches it off, so the copy is
    // switched on explicitly.
    copy->SetActive(true);
    if (auto* ani = copy->GetComponent<MessageAni>()) ani->SetText(mes);
}

void MessageWindow::ShowGiftOrAward(const std::shared_ptr<Sprite>& sp, const std::string& str,
                                    std::function<void()> action) {
    gameObject()->SetActive(true);
    if (GameObject* p = Props.get()) p->SetActive(true);
    if (Image* g = gift.get()) {
        g->sprite = sp;
        g->SetNativeSize();
    }
    if (Text* t = giftnum.get()) t->text = str;
    // An empty action leaves an earlier pending HandAction in place.
    if (action) HandAction = std::move(action);
}

void MessageWindow::Hide() {
    UISound::Play("confirm");
    if (GameObject* p = tanchang.get()) p->SetActive(false);
    if (GameObject* p = Props.get()) p->SetActive(false);
    gameObject()->SetActive(false);
    if (HandAction) {
        // Moved out and cleared before the call, so the action can open another gift display and
        // set a new HandAction without it being lost.
        auto a = std::move(HandAction);
        HandAction = nullptr;
        a();
    }
}

}  // namespace apex
