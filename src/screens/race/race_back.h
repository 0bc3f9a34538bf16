#pragma once
// The back key in a race scene (Android's back, Escape on the desktop): it does what the top
// layer's button does. An open popup, offer or rate prompt first; then the pause screen, whose
// pages go on into the race; then a running race, which pauses as its pause button would. Before
// the start signal, during the resume countdown and on the results it does nothing.
#include "platform/core/app_events.h"

namespace apex {

// One back key in a race scene; true when it did something.
bool RaceBack();

// Hold it while the race's HUD lives.
[[nodiscard]] AppEvents::Subscription SubscribeRaceBack();

}  // namespace apex
