#pragma once
// The message window as the reward panels use it. Every notice is also logged, and a gift whose
// close action pays still pays when the scene has no window to show it in.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/sprite.h"

namespace apex {

struct RewardsUI {
    static void Toast(const std::string& message);
    static void Gift(const std::shared_ptr<Sprite>& picture, const std::string& caption,
                     std::function<void()> onClose = {});
};

}  // namespace apex
