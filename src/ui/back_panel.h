#pragma once
#include <cstdint>

namespace apex {

// The screen the garage scene opens on entry; held by GameMgr::bp for the whole process.
enum class BackPanel : int32_t { Normal = 0, Cars = 1, NextCar = 2, CarUP = 3, Gift = 4, Map = 5 };

}  // namespace apex
