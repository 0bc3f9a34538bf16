#pragma once
// The back key in the garage scene (Android's back, Escape on the desktop): it presses the back
// or close button of whatever lies on top, so it does exactly what that button does, and at the
// main menu it asks before quitting. It never quits by itself.
#include "platform/core/app_events.h"

namespace apex {

namespace menu {

// One back key in the garage scene. True when something took it; a layer that is busy (a
// spinning wheel, an offer before its cancel shows, a level loading) takes it and does nothing.
bool GarageBack();

// Hold it while the garage's screens live.
[[nodiscard]] AppEvents::Subscription SubscribeGarageBack();

}  // namespace menu
}  // namespace apex
