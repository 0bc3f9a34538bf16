#pragma once

namespace apex {

// Frame timing. Inside FixedUpdate, deltaTime reads as fixedDeltaTime.
class Time {
public:
    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static float time() { return time_; }  // scaled seconds since start
    static float unscaledTime() { return unscaledTime_; }
    static float realtimeSinceStartup() { return unscaledTime_; }
    static float fixedTime() { return fixedTime_; }
    static long frameCount() { return frameCount_; }
    static bool inFixedStep() { return inFixedStep_; }
    // How far scaled time has run past the last fixed step, as a share of a step (0..1).
    static float fixedStepFraction() { return fixedStepFraction_; }

    // Driven by the main loop.
    static void BeginFrame(float unscaledDt);
    static void EnterFixedStep();
    static void LeaveFixedStep();
    static void SetFixedStepFraction(float f);
    static void Reset();

private:
    static inline float deltaTime_ = 0;
    static inline float frameDeltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float timeScale_ = 1;
    static inline float time_ = 0;
    static inline float unscaledTime_ = 0;
    static inline float fixedTime_ = 0;
    static inline long frameCount_ = 0;
    static inline bool inFixedStep_ = false;
    static inline float fixedStepFraction_ = 0;
};

}  // namespace apex
