#pragma once
// The player's profile: balances, lifetime counters and one-time flags. Every field is read
// from its key once and written back by its setter the moment it changes.
#include <cstdint>

namespace apex {

class Player {
public:
    // Reads the profile; the three balances default to the player sheet and stay unwritten
    // until their first change.
    Player();

    int32_t coins() const { return coins_; }
    int32_t diamond() const { return diamond_; }
    int32_t nos() const { return nos_; }
    int32_t usednos() const { return usednos_; }
    int32_t getcoins() const { return getcoins_; }
    int32_t useddia() const { return useddia_; }
    int32_t playnum() const { return playnum_; }
    int32_t startnum() const { return startnum_; }
    bool guideed() const { return guideed_; }
    bool frist_three_star() const { return frist_three_star_; }
    bool frist_unlocked_level_c() const { return frist_unlocked_level_c_; }
    bool frist_used_nos() const { return frist_used_nos_; }

    void SetCoins(int32_t v);
    void SetDiamond(int32_t v);
    void SetNos(int32_t v);
    void SetUsednos(int32_t v);
    void SetGetcoins(int32_t v);
    void SetUseddia(int32_t v);
    void SetPlaynum(int32_t v);
    void SetStartnum(int32_t v);
    void SetGuideed(bool v);
    void SetFrist_three_star(bool v);
    void SetFrist_unlocked_level_c(bool v);
    void SetFrist_used_nos(bool v);

private:
    int32_t coins_ = 0, diamond_ = 0, nos_ = 0;
    int32_t usednos_ = 0, getcoins_ = 0, useddia_ = 0;
    int32_t playnum_ = 0, startnum_ = 0;
    bool guideed_ = false, frist_three_star_ = false, frist_unlocked_level_c_ = false, frist_used_nos_ = false;
};

}  // namespace apex
