// A project names its own layers; the engine keeps the table consistent.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/game_object.h"

namespace apex {
namespace {

TEST(LayersDefine, NamesFreeSlotsAndRefusesClashes) {
    EXPECT_EQ(Layers::NameToLayer("UI"), Layers::kUI);
    Layers::Define(20, "TestLayer");
    EXPECT_EQ(Layers::NameToLayer("TestLayer"), 20);
    EXPECT_EQ(Layers::LayerToName(20), "TestLayer");
    EXPECT_NO_THROW(Layers::Define(20, "TestLayer"));                 // the same pair again
    EXPECT_THROW(Layers::Define(20, "Other"), std::logic_error);      // slot taken
    EXPECT_THROW(Layers::Define(21, "TestLayer"), std::logic_error);  // name taken
    EXPECT_THROW(Layers::Define(5, "Menus"), std::logic_error);       // a built-in slot
    for (int bad : {-1, 32}) EXPECT_THROW(Layers::Define(bad, "X"), std::invalid_argument) << bad;
    EXPECT_THROW(Layers::Define(22, ""), std::invalid_argument);
    EXPECT_EQ(Layers::NameToLayer("Other"), -1);
}

}  // namespace
}  // namespace apex
