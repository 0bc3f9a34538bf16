/*
 * Gives components the basics that need their owner: a name read through the object, an enabled
 * switch that passes each real change to Runtime, and a DataError that says where a bad field
 * sits.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace apex {

Component::~Component() = default;

const std::string& Component::name() const {
    // Static, so the returned reference stays valid without an owner.
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_) Runtime::RefreshComponent(this);
}

void RejectField(const Component& c, const char* field, const std::string& why) {
    GameObject* g = c.gameObject();
    std::string where = g && g->scene() ? "scene \"" + g->scene()->name() + "\", " : std::string();
    where += "object \"" + (g ? g->Path() : std::string("?")) + "\", " + c.TypeName() + "." + field;
    throw DataError(where + ": " + why);
}

}  // namespace apex
