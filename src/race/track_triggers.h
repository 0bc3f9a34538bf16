#pragma once
// The trigger volumes of a generated track: what a car drives into (pickups, hazards, brake
// zones, star zones). The race's reactions to them belong beside these.
#include "platform/core/game_object.h"

namespace apex {

// Adds the volumes (and the hazards' kinematic bodies) to the pickups, hazards, brake zones and
// star zones the builder placed under `root`. Run after their looks are dressed.
void AddTrackTriggers(GameObject* root);

}  // namespace apex
