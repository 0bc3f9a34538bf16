#pragma once
// Real time between the last two frames; keeps running while the time scale is 0, so paused
// screens still animate. One TimeWJ sits in every scene and refreshes it each frame.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace apex {

class TimeWJ : public Component {
    APEX_COMPONENT(TimeWJ)
public:
    static inline float DeltaTime = 0;
    void Start() override { last_ = Time::realtimeSinceStartup(); }
    void Update() override {
        const float now = Time::realtimeSinceStartup();
        DeltaTime = now - last_;
        last_ = now;
    }

private:
    float last_ = 0;
};

}  // namespace apex
