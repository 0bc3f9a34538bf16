#include "core/background_pause.h"

namespace apex {

BackgroundPause::BackgroundPause(std::function<void()> pause) : pause_(std::move(pause)) {
    // A phone sends "will" and then "did"; some send only one of them.
    will_ = AppEvents::Subscribe(AppEvent::WillEnterBackground, [this] { Leave(); });
    did_ = AppEvents::Subscribe(AppEvent::DidEnterBackground, [this] { Leave(); });
    willReturn_ = AppEvents::Subscribe(AppEvent::WillEnterForeground, [this] { pausedThisTrip_ = false; });
    didReturn_ = AppEvents::Subscribe(AppEvent::DidEnterForeground, [this] { pausedThisTrip_ = false; });
}

void BackgroundPause::Leave() {
    if (pausedThisTrip_) return;
    pausedThisTrip_ = true;
    if (pause_) pause_();
}

}  // namespace apex
