/*
 * Turns a back key press into a click on a button that is shown and enabled. For the message
 * window, the popup is tried before the gift display, and the result tells the caller whether the
 * key was used up.
 */
#include "ui/back_key.h"

#include "platform/ui/button.h"
#include "ui/message_window.h"

namespace apex {

namespace {
bool Up(const GameObject* g) { return g && g->activeInHierarchy(); }
}  // namespace

bool BackKey::Press(Button* b) {
    if (!b || !b->interactable || !b->isActiveAndEnabled()) return false;
    b->onClick.Invoke();
    return true;
}

bool BackKey::PressOrHold(std::initializer_list<Button*> buttons) {
    for (Button* b : buttons)
        if (Press(b)) return true;
    return true;
}

bool BackKey::MessageWindow() {
    apex::MessageWindow* w = apex::MessageWindow::Instance;
    if (!w || !Up(w->gameObject())) return false;
    if (Up(w->tanchang.get())) return PressOrHold({w->btnCanel.get()});
    if (Up(w->Props.get())) {
        // Without a pressable close button, Hide is called directly.
        if (!Press(w->btnClose.get())) w->Hide();
        return true;
    }
    return false;
}

}  // namespace apex
