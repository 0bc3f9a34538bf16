#pragma once
// The back key in a race scene (Android's back, Escape on the desktop): a running race pauses,
// a paused one goes on, as the pause button and the resume do. Before the start signal and once
// the race is over it does nothing.
#include "platform/core/app_events.h"

namespace apex {

// One back key in a race scene; true when it did something.
bool RaceBack();

// Hold it while the race's HUD lives.
[[nodiscard]] AppEvents::Subscription SubscribeRaceBack();

}  // namespace apex
