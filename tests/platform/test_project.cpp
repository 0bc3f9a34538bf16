// The engine's tests run without the game, so they bring the few tags and layers their scenes
// use, as any project on the engine would.
#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh.h"
#include "platform/vehicle/vehicle_controller.h"

namespace apex {
namespace {
const bool kDefined = [] {
    for (const char* t : {"Player", "AI", "Wall", "Road", "LuZhang"}) Tags::Define(t);
    Layers::Define(8, "Car");
    Layers::Define(9, "Road");
    Layers::Define(10, "Wheel");
    Layers::Define(11, "Scene");
    NavMesh::SetRoad(9, "Road");
    SetVehicleLayers({8, 10});
    return true;
}();
}  // namespace
}  // namespace apex
