/*
 * Logs each notice and passes it on to the message window, doing without the window when the scene
 * has none.
 */
#include "rewards/rewards_ui.h"

#include "platform/core/log.h"
#include "ui/message_window.h"

namespace apex {

void RewardsUI::Toast(const std::string& message) {
    Log::Info("Rewards: notice \"", message, "\"");
    if (MessageWindow* w = MessageWindow::Instance) w->ShowMessageTusi(message);
}

void RewardsUI::Gift(const std::shared_ptr<Sprite>& picture, const std::string& caption,
                     std::function<void()> onClose) {
    Log::Info("Rewards: gift \"", caption, "\"");
    if (MessageWindow* w = MessageWindow::Instance) {
        w->ShowGiftOrAward(picture, caption, std::move(onClose));
        return;
    }
    // Nothing has moved onClose on this path, so it runs at once, inside this call.
    if (onClose) onClose();
}

}  // namespace apex
