/*
 * Fills the profile from PrefsStore when constructed and passes each later change straight back to
 * it. The key strings link the two halves: a setter must use the same key as the constructor, or
 * the change is lost at the next start.
 */
#include "core/player.h"

#include <limits>

#include "core/game_data.h"
#include "core/prefs_store.h"

namespace apex {

Player::Player() {
    // GameDataGet must already exist, as Instance is dereferenced without a test.
    const PlayerInfo info = GameDataGet::Instance->GetPlayerInfo();
    // Balances and counters never go below zero when written; an edited profile is held to that.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    coins_ = PrefsStore::GetIntIn("STR_COINS", info.defaultcoins, 0, kMax);
    diamond_ = PrefsStore::GetIntIn("STR_TICKETS", info.defaultdiamond, 0, kMax);
    nos_ = PrefsStore::GetIntIn("STR_NOS", info.defaultnos, 0, kMax);
    // These three counters go through their setters, so they are written back during construction,
    // even when the value is only the default. The other fields are assigned directly and cause no
    // write.
    SetUsednos(PrefsStore::GetIntIn("STR_USEDNOS", 0, 0, kMax));
    SetGetcoins(PrefsStore::GetIntIn("STR_GETCOINS", 0, 0, kMax));
    SetUseddia(PrefsStore::GetIntIn("STR_USEDDIA", 0, 0, kMax));
    playnum_ = PrefsStore::GetIntIn("STR_PLAYNUM", 0, 0, kMax);
    startnum_ = PrefsStore::GetIntIn("STR_START", 0, 0, kMax);
    guideed_ = PrefsStore::GetBool("STR_GUIDE_ED", false);
    frist_three_star_ = PrefsStore::GetBool("STR_FRIST_THREE", false);
    frist_unlocked_level_c_ = PrefsStore::GetBool("STR_FRIST_UNLOCKCAR_LEVEL_C", false);
    frist_used_nos_ = PrefsStore::GetBool("STR_FRIST_USEDNOSNUM", false);
}

// The assignment inside the call updates the member and passes on the same value, so memory and
// store get one number. The setters check no range; callers must pass zero or more.
void Player::SetCoins(int32_t v) { PrefsStore::SetInt("STR_COINS", coins_ = v); }
void Player::SetDiamond(int32_t v) { PrefsStore::SetInt("STR_TICKETS", diamond_ = v); }
void Player::SetNos(int32_t v) { PrefsStore::SetInt("STR_NOS", nos_ = v); }
void Player::SetUsednos(int32_t v) { PrefsStore::SetInt("STR_USEDNOS", usednos_ = v); }
void Player::SetGetcoins(int32_t v) { PrefsStore::SetInt("STR_GETCOINS", getcoins_ = v); }
void Player::SetUseddia(int32_t v) { PrefsStore::SetInt("STR_USEDDIA", useddia_ = v); }
void Player::SetPlaynum(int32_t v) { PrefsStore::SetInt("STR_PLAYNUM", playnum_ = v); }
void Player::SetStartnum(int32_t v) { PrefsStore::SetInt("STR_START", startnum_ = v); }
void Player::SetGuideed(bool v) { PrefsStore::SetBool("STR_GUIDE_ED", guideed_ = v); }
void Player::SetFrist_three_star(bool v) { PrefsStore::SetBool("STR_FRIST_THREE", frist_three_star_ = v); }
void Player::SetFrist_unlocked_level_c(bool v) {
    PrefsStore::SetBool("STR_FRIST_UNLOCKCAR_LEVEL_C", frist_unlocked_level_c_ = v);
}
void Player::SetFrist_used_nos(bool v) { PrefsStore::SetBool("STR_FRIST_USEDNOSNUM", frist_used_nos_ = v); }

}  // namespace apex
