#include "core/tags.h"

#include "platform/core/game_object.h"

namespace apex {

void DefineTagsAndLayers() {
    for (const char* t :
         {Tag::AI, Tag::Wall, Tag::Road, Tag::StartPos, Tag::NOS1, Tag::NOS2, Tag::Tie, Tag::Mutou, Tag::LuZhang})
        Tags::Define(t);
    Layers::Define(LayM::Car, "Car");
    Layers::Define(LayM::Road, "Road");
    Layers::Define(LayM::Wheel, "Wheel");
    Layers::Define(LayM::Scene, "Scene");
}

namespace {
// Every binary of the game has its words before main() loads a scene.
const bool kDefined = (DefineTagsAndLayers(), true);
}  // namespace

}  // namespace apex
