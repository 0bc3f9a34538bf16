#include "core/tags.h"

#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh.h"
#include "platform/vehicle/vehicle_controller.h"

namespace apex {

void DefineTagsAndLayers() {
    for (const char* t : {Tag::Player, Tag::AI, Tag::Wall, Tag::Road, Tag::StartPos, Tag::NOS1, Tag::NOS2, Tag::Tie,
                          Tag::Mutou, Tag::LuZhang})
        Tags::Define(t);
    Layers::Define(LayM::Car, "Car");
    Layers::Define(LayM::Road, "Road");
    Layers::Define(LayM::Wheel, "Wheel");
    Layers::Define(LayM::Scene, "Scene");
    // The engine's navigation and cars go by the game's words.
    NavMesh::SetRoad(LayM::Road, Tag::Road);
    SetVehicleLayers({LayM::Car, LayM::Wheel});
}

namespace {
// Every binary of the game has its words before main() loads a scene.
const bool kDefined = (DefineTagsAndLayers(), true);
}  // namespace

}  // namespace apex
