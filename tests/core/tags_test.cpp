// The game's words reach the engine before any scene loads.
#include "core/tags.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"

namespace apex {
namespace {

TEST(GameTags, EveryTagAndLayerIsDefinedWithTheEngine) {
    for (const char* t : {Tag::Player, Tag::AI, Tag::Wall, Tag::Road, Tag::StartPos, Tag::NOS1, Tag::NOS2, Tag::Tie,
                          Tag::Mutou, Tag::LuZhang})
        EXPECT_TRUE(Tags::IsDefined(t)) << t;
    struct Case {
        const char* name;
        int layer;
    } layers[] = {{"Car", LayM::Car}, {"Road", LayM::Road}, {"Wheel", LayM::Wheel}, {"Scene", LayM::Scene}};
    for (const auto& c : layers) EXPECT_EQ(Layers::NameToLayer(c.name), c.layer) << c.name;
    EXPECT_NO_THROW(DefineTagsAndLayers());  // a second call changes nothing
}

}  // namespace
}  // namespace apex
