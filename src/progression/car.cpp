/*
 * Builds one car from its sheet rows and saved preferences, then answers what each upgrade costs
 * and gives. The constructor reads the sheet first, because the highest level found there bounds
 * the four saved levels. Later the setters change the member and its preference together, and the
 * getters look the sheet up on each call with the current level, so an upgrade shows at once.
 * GameDataGet::Instance must be set before a Car is built or asked for prices and values.
 */
#include "progression/car.h"

#include <stdexcept>

#include "core/prefs_store.h"
#include "platform/core/reflection.h"
#include "platform/resources/assets.h"

namespace apex {
namespace {
const GameDataGet& D() { return *GameDataGet::Instance; }
std::string K(const char* prefix, int n) { return PrefsStore::Key(prefix, n); }
}  // namespace

Car::Car(int id_, std::string name, const Color& templateColor) : id(id_), carname(std::move(name)) {
    const auto rows = D().GetCarInfos(id);
    // Without rows, level would become -1, below the lower bound 0 used for the saved levels.
    if (rows.empty())
        throw DataError("GameContext: carTemplates[" + std::to_string(id) + "]: car \"" + carname +
                        "\" has no rows in " + Assets::Path("data/CarInfoConfigSheetSerializableSet.json") +
                        " (carid " + std::to_string(id) + ")");
    // Levels count from 0: 6 rows give levels 0 to 5.
    level = static_cast<int32_t>(rows.size()) - 1;
    carRate = D().GetCarInfoRate(id);
    const CarPrice p = D().GetCarInfoCoinOrDiaAndPrice(id);
    coinsOrDia = p.isCoins;
    price = p.price;

    locked_ = PrefsStore::GetBool(K("C.active", id), true);
    // level must be set by now, as it is the upper bound of these four reads.
    speedLevel_ = PrefsStore::GetIntIn(K("INT_SPEEDLEVEL", id), 0, 0, level);
    brakeLevel_ = PrefsStore::GetIntIn(K("INT_BRAKELEVEL", id), 0, 0, level);
    fuelLevel_ = PrefsStore::GetIntIn(K("INT_FUELLEVEL", id), 0, 0, level);
    accLevel_ = PrefsStore::GetIntIn(K("INT_ACCLEVEL", id), 0, 0, level);
    color = PrefsStore::GetColor(K("STR_COLOR", id), templateColor);
    isfrist = PrefsStore::GetBool(K("STR_FRIST_SET_COLOR", id), false);
    // The template's paint is stored once per car id; later runs keep that stored paint even if
    // templateColor differs. isfrist holds the value read before the write, so it stays false
    // during the first run.
    if (!isfrist) {
        PrefsStore::SetColor(K("STR_INIT_COLOR", id), templateColor);
        PrefsStore::SetBool(K("STR_FRIST_SET_COLOR", id), true);
    }
    initColor = PrefsStore::GetColor(K("STR_INIT_COLOR", id), templateColor);
    for (int slot = 0; slot < 10; ++slot) colorLockeds[slot] = PrefsStore::GetBool(K("STR_COLORLODKED", slot), true);
}

// Ownership is flushed at once, while the upgrade setters only call SetInt.
void Car::SetLocked(bool v) {
    locked_ = v;
    PrefsStore::SetBool(K("C.active", id), v);
    PrefsStore::Flush();
}
void Car::SetSpeedLevel(int32_t v) { PrefsStore::SetInt(K("INT_SPEEDLEVEL", id), speedLevel_ = v); }
void Car::SetAccLevel(int32_t v) { PrefsStore::SetInt(K("INT_ACCLEVEL", id), accLevel_ = v); }
void Car::SetBrakeLevel(int32_t v) { PrefsStore::SetInt(K("INT_BRAKELEVEL", id), brakeLevel_ = v); }
void Car::SetFuelLevel(int32_t v) { PrefsStore::SetInt(K("INT_FUELLEVEL", id), fuelLevel_ = v); }

// The price of an upgrade stands in the row it leads to: at speedLevel_ 2 the row for level 3 is
// read. At the highest level that would lie past the last row, so ask SpeedMax() or its sibling
// first.
int32_t Car::NextSpeedPrice() const { return D().GetCarInfoSpeed(id, speedLevel_ + 1).price; }
int32_t Car::NextBrakePrice() const { return D().GetCarInfoBrake(id, brakeLevel_ + 1).price; }
int32_t Car::NextFuelPrice() const { return D().GetCarInfoNos(id, fuelLevel_ + 1).price; }
int32_t Car::NextAccCoins() const { return D().GetCarInfoAcc(id, accLevel_ + 1).price; }
bool Car::NextSpeedCoinOrDiamond() const { return D().GetCarInfoSpeed(id, speedLevel_ + 1).isCoins; }
bool Car::NextBrakeCoinsOrDiamond() const { return D().GetCarInfoBrake(id, brakeLevel_ + 1).isCoins; }
bool Car::NextFuelCoinsOrDiamond() const { return D().GetCarInfoNos(id, fuelLevel_ + 1).isCoins; }
bool Car::NextAccCoinsOrPrice() const { return D().GetCarInfoAcc(id, accLevel_ + 1).isCoins; }

// With speedLevel_ 1 and level 5, Current, Next and Max read rows 1, 2 and 5.
float Car::CurrentMaxSpeed() const { return D().GetCarInfoSpeed(id, speedLevel_).theValue; }
float Car::NextMaxSpeed() const { return D().GetCarInfoSpeed(id, speedLevel_ + 1).theValue; }
float Car::MaxSpeed() const { return D().GetCarInfoSpeed(id, level).theValue; }
float Car::CurrentBrake() const { return D().GetCarInfoBrake(id, brakeLevel_).theValue; }
float Car::NextBrake() const { return D().GetCarInfoBrake(id, brakeLevel_ + 1).theValue; }
float Car::MaxBrake() const { return D().GetCarInfoBrake(id, level).theValue; }
float Car::CurrentFuel() const { return D().GetCarInfoNos(id, fuelLevel_).theValue; }
float Car::NextFuel() const { return D().GetCarInfoNos(id, fuelLevel_ + 1).theValue; }
float Car::MaxFuel() const { return D().GetCarInfoNos(id, level).theValue; }
float Car::CurrentAcc() const { return D().GetCarInfoAcc(id, accLevel_).theValue; }
float Car::NextAcc() const { return D().GetCarInfoAcc(id, accLevel_ + 1).theValue; }
float Car::MaxAcc() const { return D().GetCarInfoAcc(id, level).theValue; }

void Car::UnColorLocked(int i) {
    // at() throws for a slot outside 0 to 9, negative ones included, before a key is written.
    colorLockeds.at(static_cast<size_t>(i)) = false;
    PrefsStore::SetBool(K("STR_COLORLODKED", i), false);
}

}  // namespace apex
