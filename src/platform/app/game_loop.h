#pragma once
// One frame: input, fixed steps, Update, routines, LateUpdate, render, destroys, scene switch.

namespace apex {

class GameLoop {
public:
    // Advances one frame of `unscaledDt` seconds of real time.
    static void Step(float unscaledDt);
    static constexpr float kMaxDeltaTime = 1.f / 3.f;  // a long stall does not become a physics storm
    static void Reset();
};

}  // namespace apex
