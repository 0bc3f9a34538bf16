#pragma once
// One player car: class, price, ownership, four upgrade levels and paint. Levels, ownership and
// paint are saved the moment they change.
#include <array>
#include <cstdint>
#include <string>

#include "core/game_data.h"
#include "platform/core/math.h"

namespace apex {

class Car {
public:
    Car(int id, std::string carname, const Color& templateColor);

    int32_t id;
    std::string carname;
    CarLevel carRate = CarLevel::C;
    int32_t level = 0;  // highest upgrade level (sheet rows - 1)
    bool coinsOrDia = true;
    int32_t price = 0;
    Color color;
    Color initColor;
    bool isfrist = false;
    std::array<bool, 10> colorLockeds{};

    int32_t ID() const { return id; }
    int32_t Level() const { return level; }
    bool CoinsOrDia() const { return coinsOrDia; }

    bool Locked() const { return locked_; }
    void SetLocked(bool v);  // saved and flushed
    int32_t SpeedLevel() const { return speedLevel_; }
    void SetSpeedLevel(int32_t v);
    int32_t AccLevel() const { return accLevel_; }
    void SetAccLevel(int32_t v);
    int32_t BrakeLevel() const { return brakeLevel_; }
    void SetBrakeLevel(int32_t v);
    int32_t FuelLevel() const { return fuelLevel_; }
    void SetFuelLevel(int32_t v);

    bool SpeedMax() const { return speedLevel_ >= level; }
    bool AccMax() const { return accLevel_ >= level; }
    bool BrakeMax() const { return brakeLevel_ >= level; }
    bool FuelMax() const { return fuelLevel_ >= level; }

    int32_t NextSpeedPrice() const;
    int32_t NextBrakePrice() const;
    int32_t NextFuelPrice() const;
    int32_t NextAccCoins() const;
    bool NextSpeedCoinOrDiamond() const;
    bool NextBrakeCoinsOrDiamond() const;
    bool NextFuelCoinsOrDiamond() const;
    bool NextAccCoinsOrPrice() const;

    float CurrentMaxSpeed() const;
    float NextMaxSpeed() const;
    float MaxSpeed() const;
    float CurrentBrake() const;
    float NextBrake() const;
    float MaxBrake() const;
    float CurrentFuel() const;
    float NextFuel() const;
    float MaxFuel() const;
    float CurrentAcc() const;
    float NextAcc() const;
    float MaxAcc() const;

    // Unlocks garage paint slot i for every car (the slot keys carry no car id).
    void UnColorLocked(int i);

private:
    bool locked_ = true;
    int32_t speedLevel_ = 0, accLevel_ = 0, brakeLevel_ = 0, fuelLevel_ = 0;
};

}  // namespace apex
