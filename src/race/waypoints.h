#pragma once
// Track data the race reads: the rank waypoints (lines across the road in driving order), the
// AI paths (closed driving lines numbered like the rank waypoints) and the brake zones.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

class RankWaypointsContainer : public Component {
    APEX_COMPONENT(RankWaypointsContainer)
public:
    std::vector<Ref<Transform>> waypoints;
    void Fields(FieldVisitor& v) override { v("waypoints", waypoints); }
};

class AIWaypointsContainer : public Component {
    APEX_COMPONENT(AIWaypointsContainer)
public:
    std::vector<Ref<Transform>> waypoints;
    void Fields(FieldVisitor& v) override { v("waypoints", waypoints); }
};

// A trigger volume inside which opponents hold `targetSpeed` (km/h).
class AIBrakeZone : public Component {
    APEX_COMPONENT(AIBrakeZone)
public:
    float targetSpeed = 0;
    void Fields(FieldVisitor& v) override { v("targetSpeed", targetSpeed); }
};

}  // namespace apex
