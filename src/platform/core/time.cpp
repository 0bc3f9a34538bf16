/*
 * Keeps the clocks the main loop drives: BeginFrame advances scaled and unscaled time, and
 * EnterFixedStep swaps deltaTime for the fixed step until LeaveFixedStep restores the frame's
 * value.
 */
#include "platform/core/time.h"

namespace apex {

void Time::BeginFrame(float unscaledDt) {
    ++frameCount_;  // counts frames begun, so work queued between frames belongs to the next one
    unscaledDeltaTime_ = unscaledDt;
    frameDeltaTime_ = unscaledDt * timeScale_;
    deltaTime_ = frameDeltaTime_;
    unscaledTime_ += unscaledDt;
    time_ += frameDeltaTime_;
}
void Time::EnterFixedStep() {
    inFixedStep_ = true;
    deltaTime_ = fixedDeltaTime_;
    fixedTime_ += fixedDeltaTime_;
}
void Time::SetFixedStepFraction(float f) { fixedStepFraction_ = f < 0 ? 0 : f > 1 ? 1 : f; }
void Time::LeaveFixedStep() {
    inFixedStep_ = false;
    deltaTime_ = frameDeltaTime_;
}
// Leaves fixedDeltaTime_ alone, as it is a setting and not elapsed time.
void Time::Reset() {
    deltaTime_ = frameDeltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    time_ = unscaledTime_ = fixedTime_ = 0;
    frameCount_ = 0;
    inFixedStep_ = false;
    fixedStepFraction_ = 0;
}

}  // namespace apex
