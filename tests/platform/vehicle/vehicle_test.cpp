#include <gtest/gtest.h>

#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_rig.h"

using namespace apex;
using apex::testing::VehicleRig;

TEST(VehicleTuning, Trace) {
    VehicleRig rig;
    rig.Drive(3);
    rig.vc->gasInput = 1;
    rig.Drive(30);
    rig.vc->gasInput = 0;
    rig.vc->brakeInput = 1;
    rig.Drive(6);
}
