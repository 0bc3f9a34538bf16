/*
 * Keeps the player's balances and counters by reading a field of one Player member, computing the
 * new value with a saturating sum and handing it back through the matching setter. A spend refuses
 * a negative or unaffordable amount before its first write. Ownership of goods bypasses Player and
 * is kept as one boolean per good number in PrefsStore.
 */
#include "core/player_manager.h"

#include <limits>

#include "core/prefs_store.h"
#include "platform/core/log.h"

namespace apex {
namespace {
// Balances and counters stop at the 32-bit limit instead of wrapping to a negative number.
int32_t Plus(int32_t a, int32_t b) {
    // Adding in 64 bits keeps the sum exact until it is clamped: 2147483647 + 1 is 2147483648 here
    // and comes back as 2147483647.
    int64_t s = static_cast<int64_t>(a) + b;
    if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(s);
}
}  // namespace

// The comma expression sets Instance before Player() runs, so code reached from that constructor
// already finds this manager.
PlayerManager::PlayerManager() : player_((Instance = this, Player())) {
    player_.SetStartnum(Plus(player_.startnum(), 1));
}

PlayerManager::~PlayerManager() {
    if (Instance == this) Instance = nullptr;
}

void PlayerManager::AddCoins(int num) {
    player_.SetCoins(Plus(player_.coins(), num));
    player_.SetGetcoins(Plus(player_.getcoins(), num));
}

// A negative spend would add money and count it as spent; it is refused like an unaffordable one.
bool PlayerManager::RefusedNegative(int num, const char* what) {
    if (num >= 0) return false;
    Log::Error("refused to spend ", num, " ", what, ": a spend is not negative");
    return true;
}

bool PlayerManager::GetCoins(int num) {
    if (RefusedNegative(num, "coins") || player_.coins() < num) return false;
    // Here num lies between 0 and the balance, so negating it cannot overflow. The getcoins total
    // stays put: from zero, adding 100 and spending 30 leaves coins 70 and getcoins 100.
    player_.SetCoins(Plus(player_.coins(), -num));
    return true;
}

void PlayerManager::AddNos(int num) { player_.SetNos(Plus(player_.nos(), num)); }

bool PlayerManager::GetNos(int num) {
    if (RefusedNegative(num, "nitro") || player_.nos() < num) return false;
    player_.SetNos(Plus(player_.nos(), -num));
    player_.SetUsednos(Plus(player_.usednos(), num));
    return true;
}

void PlayerManager::AddTickets(int num) { player_.SetDiamond(Plus(player_.diamond(), num)); }

bool PlayerManager::GetTickets(int num) {
    if (RefusedNegative(num, "tickets") || player_.diamond() < num) return false;
    player_.SetDiamond(Plus(player_.diamond(), -num));
    player_.SetUseddia(Plus(player_.useddia(), num));
    return true;
}

bool PlayerManager::CheckForHave(int goodid) const {
    return PrefsStore::GetBool(PrefsStore::Key("STR_GOOD", goodid), false);
}
void PlayerManager::SetGoodHave(int goodid) { PrefsStore::SetBool(PrefsStore::Key("STR_GOOD", goodid), true); }

}  // namespace apex
