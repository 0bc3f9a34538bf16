// The engine's tests run without the game, so they bring the few tags and layers their scenes
// use, as any project on the engine would.
#include "platform/core/game_object.h"

namespace apex {
namespace {
const bool kDefined = [] {
    for (const char* t : {"AI", "Wall", "Road", "LuZhang"}) Tags::Define(t);
    Layers::Define(8, "Car");
    Layers::Define(9, "Road");
    Layers::Define(10, "Wheel");
    Layers::Define(11, "Scene");
    return true;
}();
}  // namespace
}  // namespace apex
