#pragma once
// Going to the background pauses what the player is in the middle of. A running race holds one
// of these with how it pauses (its pause screen): that runs once per trip to the background,
// before the engine stops the sounds and saves the profile. Coming back never resumes it; the
// player does, from the pause screen, while the music already plays again.
#include <functional>

#include "platform/core/app_events.h"

namespace apex {

class BackgroundPause {
public:
    explicit BackgroundPause(std::function<void()> pause);
    BackgroundPause(const BackgroundPause&) = delete;
    BackgroundPause& operator=(const BackgroundPause&) = delete;

private:
    void Leave();
    std::function<void()> pause_;
    bool pausedThisTrip_ = false;
    AppEvents::Subscription will_, did_, willReturn_, didReturn_;
};

}  // namespace apex
