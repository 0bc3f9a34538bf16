/*
 * Proves that the test program builds and runs, by way of one vector constant.
 */
#include <gtest/gtest.h>
#include "platform/core/math.h"
TEST(Smoke, Builds) { EXPECT_EQ(apex::Vector3::up().y, 1.f); }
