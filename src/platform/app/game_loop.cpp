/*
 * Advances the engine by one frame in a fixed order, with the engine systems hooked in between the
 * game's own phases. Frame time gathers in one accumulator shared across calls, so a frame may run
 * several fixed steps or none.
 */
#include "platform/app/game_loop.h"

#include <algorithm>

#include "platform/core/app_events.h"
#include "platform/core/engine_system.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/routine/routine.h"

namespace apex {
namespace {
float accumulator = 0;
}

void GameLoop::Step(float unscaledDt) {
    // A negative time counts as zero, and a two-second stall as a third of a second.
    unscaledDt = std::clamp(unscaledDt, 0.f, kMaxDeltaTime);
    AppEvents::Deliver();  // before the input latch: leaving the foreground releases held keys
    Input::BeginFrame();
    Systems::Each([](EngineSystem& s) { s.FrameBegin(); });
    Time::BeginFrame(unscaledDt);

    Runtime::RunPendingStarts();
    accumulator += Time::deltaTime();
    const float step = Time::fixedDeltaTime();
    // With a 0.02 step, 0.05 gathered runs two steps and leaves 0.01, a fraction of 0.5. The
    // tolerance keeps rounding from delaying a step that is due.
    while (accumulator >= step - 1e-6f) {
        accumulator -= step;
        Time::EnterFixedStep();
        Systems::Each([](EngineSystem& s) { s.FixedStepBegin(); });
        Runtime::RunFixedUpdate();
        Systems::Each([](EngineSystem& s) { s.FixedStepEnd(); });
        Time::LeaveFixedStep();
    }
    // That tolerance can leave a tiny negative remainder, which would make the fraction negative.
    if (accumulator < 0) accumulator = 0;
    Time::SetFixedStepFraction(accumulator / step);
    Systems::Each([](EngineSystem& s) { s.BeforeUpdate(); });

    Runtime::RunUpdate();
    Systems::Each([](EngineSystem& s) { s.AfterUpdate(); });
    Runtime::RunLateUpdate();
    Systems::Each([](EngineSystem& s) { s.Render(); });
    Runtime::ProcessDestroys(Time::deltaTime());
    SceneManager::ProcessPending();
    Systems::Each([](EngineSystem& s) { s.FrameEnd(); });
}

void GameLoop::Reset() {
    Routines::Clear();
    Runtime::Reset();
    Time::Reset();
    Input::Reset();
    AppEvents::Reset();
    // Leftover time would otherwise count towards the first step after the reset.
    accumulator = 0;
}

}  // namespace apex
