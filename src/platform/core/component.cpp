#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace apex {

Component::~Component() = default;

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_) Runtime::RefreshComponent(this);
}

}  // namespace apex
