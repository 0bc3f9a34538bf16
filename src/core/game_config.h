#pragma once
#include <cstdint>

namespace apex {

// Booster flags chosen on the map screen for the next race; cleared whenever the garage loads.
struct GameConfig {
    int32_t rewadMultiple = 1;
    bool doubleNosTime = false;
    bool carPropertyToMax = false;
    bool getedFreeNos = false;

    void Reset() { *this = GameConfig{}; }
};

}  // namespace apex
