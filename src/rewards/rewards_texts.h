#pragma once
// Texts of the reward panels: ids of the dynamic text sheet (written by tools/make_sheets.py).
#include <string>

#include "ui/text_luanger_manager.h"

namespace apex {

struct RewardsText {
    static constexpr int AddNos = 6000;       // "+ {0} N2O"
    static constexpr int AddCoins = 6001;     // "+ {0} Coins"
    static constexpr int AddDiamonds = 6002;  // "+ {0} Diamonds"
    static constexpr int AddDiamond = 6003;   // "+ {0} Diamond"
    static constexpr int NoChanceToday = 6004;
    static constexpr int GotFreeChance = 6005;
    static constexpr int GiftTitle = 6100;  // + good id: a gift's title in the player's language

    static std::string Get(int id) { return TextLuangerManager::GetStringById(id); }
    static std::string Format(int id, int value) { return TextFormat::Format(Get(id), {value}); }
};

}  // namespace apex
