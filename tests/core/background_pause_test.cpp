// A running race pauses itself once per trip to the background and stays paused on the way back,
// while the engine stops and resumes the sound around it.
#include "core/background_pause.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/app/game_loop.h"
#include "platform/audio/audio.h"
#include "platform/core/time.h"

namespace apex {
namespace {

TEST(BackgroundPause, PausesOnceEachTripAndNeverResumes) {
    GameLoop::Reset();
    Audio::UseSilent();
    int pauses = 0;
    auto race = std::make_unique<BackgroundPause>([&] {
        ++pauses;
        EXPECT_FALSE(Audio::backend().paused()) << "the race pauses before the engine silences it";
        Time::SetTimeScale(0);  // what the pause screen does
    });
    auto trip = [] {
        AppEvents::Post(AppEvent::WillEnterBackground);
        AppEvents::Post(AppEvent::DidEnterBackground);
        GameLoop::Step(1.f / 45);
        EXPECT_TRUE(Audio::backend().paused());
        AppEvents::Post(AppEvent::WillEnterForeground);
        AppEvents::Post(AppEvent::DidEnterForeground);
        GameLoop::Step(1.f / 45);
    };
    trip();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(Time::timeScale(), 0.f) << "left paused for the player";
    EXPECT_FALSE(Audio::backend().paused()) << "the music plays again";
    Time::SetTimeScale(1);                          // the player resumed from the pause screen
    AppEvents::Post(AppEvent::DidEnterBackground);  // only "did" this time
    GameLoop::Step(1.f / 45);
    EXPECT_EQ(pauses, 2);
    AppEvents::Post(AppEvent::DidEnterForeground);
    GameLoop::Step(1.f / 45);
    race.reset();  // the race ended
    trip();
    EXPECT_EQ(pauses, 2);
    GameLoop::Reset();
}

}  // namespace
}  // namespace apex
