#pragma once
// Earning and spending go through here. A Get… spend returns false and changes nothing when the
// balance is short; the caller shows its own message.
#include <cstdint>

#include "core/player.h"

namespace apex {

class PlayerManager {
public:
    static inline PlayerManager* Instance = nullptr;

    // Builds the profile (needs GameDataGet) and counts this start.
    PlayerManager();
    ~PlayerManager();
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    int32_t Coins() const { return player_.coins(); }
    int32_t Tickets() const { return player_.diamond(); }
    int32_t Nos() const { return player_.nos(); }
    int32_t UsedNos() const { return player_.usednos(); }
    int32_t Getcoins() const { return player_.getcoins(); }
    int32_t UsedDia() const { return player_.useddia(); }

    void AddCoins(int num);
    bool GetCoins(int num);
    void AddNos(int num);
    bool GetNos(int num);
    void AddTickets(int num);
    bool GetTickets(int num);

    bool CheckForHave(int goodid) const;
    void SetGoodHave(int goodid);

    bool GuideEd() const { return player_.guideed(); }
    void SetGuideEd(bool v) { player_.SetGuideed(v); }
    int32_t PlayNum() const { return player_.playnum(); }
    void SetPlayNum(int32_t v) { player_.SetPlaynum(v); }
    int32_t StartNum() const { return player_.startnum(); }
    void SetStartNum(int32_t v) { player_.SetStartnum(v); }
    bool Frist_three_star() const { return player_.frist_three_star(); }
    void SetFrist_three_star(bool v) { player_.SetFrist_three_star(v); }
    bool Frist_unlocked_level_c() const { return player_.frist_unlocked_level_c(); }
    void SetFrist_unlocked_level_c(bool v) { player_.SetFrist_unlocked_level_c(v); }
    bool Frist_used_nos() const { return player_.frist_used_nos(); }
    void SetFrist_used_nos(bool v) { player_.SetFrist_used_nos(v); }

private:
    static bool RefusedNegative(int num, const char* what);
    Player player_;
};

}  // namespace apex
