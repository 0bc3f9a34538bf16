/*
 * Exercises PlayerManager's balances, counters and flags, and the PrefsStore helpers, against an
 * in-memory store. The fixture keeps the sheets, the game data and the profile manager alive
 * together; a test changes the manager, may look at stored keys directly through Prefs(), and
 * calls Restart() to see what a new manager reads back. The sheet's defaults of 3000 coins, 20
 * tickets and 5 nitro are the starting point of the numbers below. The PrefsStore tests need an
 * Env alone and call the static helpers.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/game_env.h"
#include "core/prefs_store.h"
#include "platform/core/log.h"

namespace apex {
namespace {
using test::Env;

// Builds the sheets and the profile as the boot does; Restart() rebuilds them over the same store.
class PlayerTest : public ::testing::Test {
protected:
    // The order matters: members are built from top to bottom and destroyed in reverse, so the
    // sheets exist before data reads them, and pm and data are gone before env cleans up.
    Env env;
    std::unique_ptr<GameDataGet> data = std::make_unique<GameDataGet>();
    std::unique_ptr<PlayerManager> pm = std::make_unique<PlayerManager>();

    // The old manager is destroyed before the new one is built; a plain assignment would build the
    // new one first and run the old destructor after it. The store is left alone, so what was
    // never written falls back to its default.
    void Restart() {
        pm.reset();
        pm = std::make_unique<PlayerManager>();
    }
    PlatformPrefs& Prefs() { return PlatformPrefs::Instance(); }
};

TEST_F(PlayerTest, FreshInstallation) {
    EXPECT_EQ(PlayerManager::Instance, pm.get());
    EXPECT_EQ(pm->Coins(), 3000);
    EXPECT_EQ(pm->Tickets(), 20);
    EXPECT_EQ(pm->Nos(), 5);
    EXPECT_EQ(pm->UsedNos(), 0);
    EXPECT_EQ(pm->Getcoins(), 0);
    EXPECT_EQ(pm->UsedDia(), 0);
    EXPECT_EQ(pm->PlayNum(), 0);
    EXPECT_EQ(pm->StartNum(), 1);
    EXPECT_FALSE(pm->GuideEd());
    EXPECT_FALSE(pm->Frist_three_star());
    // Balances stay unwritten so the sheet's defaults apply until the first change; the three
    // lifetime counters and the start count are written at once.
    for (const char* k : {"STR_COINS", "STR_TICKETS", "STR_NOS", "STR_PLAYNUM", "STR_GUIDE_ED"})
        EXPECT_FALSE(Prefs().HasKey(k)) << k;
    // The fallback of -1 tells a stored 0 from a missing key.
    for (const char* k : {"STR_USEDNOS", "STR_GETCOINS", "STR_USEDDIA"}) EXPECT_EQ(Prefs().GetInt(k, -1), 0) << k;
    EXPECT_EQ(Prefs().GetInt("STR_START", -1), 1);
    // Building a manager counts as a start, so a second one over the same store turns 1 into 2.
    Restart();
    EXPECT_EQ(pm->StartNum(), 2);
}

// GetCoins, GetTickets and GetNos take an amount out and return whether that worked. Spending the
// exact balance succeeds, and one more is refused with nothing changed: for coins, 3001 fails and
// leaves 3000, then 3000 succeeds and leaves 0.
TEST_F(PlayerTest, SpendingAtTheBalanceAndOneAbove) {
    struct Case {
        const char* what;
        std::function<bool(PlayerManager&, int)> spend;
        std::function<int(PlayerManager&)> balance;
        std::function<int(PlayerManager&)> counter;  // lifetime spend counter, if any
        const char* key;
    };
    const std::vector<Case> cases = {
        {"coins", [](PlayerManager& p, int n) { return p.GetCoins(n); }, [](PlayerManager& p) { return p.Coins(); },
         nullptr, "STR_COINS"},
        {"diamonds", [](PlayerManager& p, int n) { return p.GetTickets(n); },
         [](PlayerManager& p) { return p.Tickets(); }, [](PlayerManager& p) { return p.UsedDia(); }, "STR_TICKETS"},
        {"nitro", [](PlayerManager& p, int n) { return p.GetNos(n); }, [](PlayerManager& p) { return p.Nos(); },
         [](PlayerManager& p) { return p.UsedNos(); }, "STR_NOS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = c.balance(*pm);
        const int used = c.counter ? c.counter(*pm) : 0;
        EXPECT_FALSE(c.spend(*pm, start + 1));
        EXPECT_EQ(c.balance(*pm), start);
        if (c.counter) {
            EXPECT_EQ(c.counter(*pm), used);
        }
        // A refused spend must not write the key either; the sheet's default goes on applying
        // until a change succeeds.
        EXPECT_FALSE(Prefs().HasKey(c.key));

        EXPECT_TRUE(c.spend(*pm, start));
        EXPECT_EQ(c.balance(*pm), 0);
        if (c.counter) {
            EXPECT_EQ(c.counter(*pm), used + start);
        }
        EXPECT_EQ(Prefs().GetInt(c.key, -1), 0);

        // At balance 0 a spend of 0 is still accepted while 1 is not, so the rule is amount <=
        // balance.
        EXPECT_TRUE(c.spend(*pm, 0));
        EXPECT_EQ(c.balance(*pm), 0);
        EXPECT_FALSE(c.spend(*pm, 1));

        // A negative spend would add to the balance and take from the spend counter.
        Log::ClearRecent();
        EXPECT_FALSE(c.spend(*pm, -500));
        // INT_MIN has no positive counterpart in an int, so a check that negates the amount first
        // could not handle it.
        EXPECT_FALSE(c.spend(*pm, INT_MIN));
        EXPECT_TRUE(Log::Contains("a spend is not negative"));
        EXPECT_EQ(c.balance(*pm), 0);
        if (c.counter) {
            EXPECT_EQ(c.counter(*pm), used + start);
        }
    }
    // The same numbers from a new manager show that the spends reached the store: the 20 tickets
    // and 5 nitro now sit in the counters.
    Restart();
    EXPECT_EQ(pm->Coins(), 0);
    EXPECT_EQ(pm->Tickets(), 0);
    EXPECT_EQ(pm->UsedDia(), 20);
    EXPECT_EQ(pm->UsedNos(), 5);
}

// Values an old or edited profile holds are read with the bounds a write keeps.
TEST_F(PlayerTest, OutOfRangeStoredBalancesReadClamped) {
    for (const char* k :
         {"STR_COINS", "STR_TICKETS", "STR_NOS", "STR_USEDNOS", "STR_GETCOINS", "STR_USEDDIA", "STR_PLAYNUM"})
        Prefs().SetInt(k, -40);
    // Cleared here so that the warning checked below comes from the restart, which reads the
    // stored values.
    Log::ClearRecent();
    Restart();
    EXPECT_EQ(pm->Coins(), 0);
    EXPECT_EQ(pm->Tickets(), 0);
    EXPECT_EQ(pm->Nos(), 0);
    EXPECT_EQ(pm->UsedNos(), 0);
    EXPECT_EQ(pm->Getcoins(), 0);
    EXPECT_EQ(pm->UsedDia(), 0);
    EXPECT_EQ(pm->PlayNum(), 0);
    EXPECT_TRUE(Log::Contains("\"STR_COINS\" holds -40, outside 0..2147483647; using 0"));
}

// Coins go 3000 + 500 - 1000 = 2500, while the lifetime counter stays at 500: it holds what was
// earned, not what is left.
TEST_F(PlayerTest, EarningRaisesTheLifetimeCoinCounterOnly) {
    pm->AddCoins(500);
    EXPECT_EQ(pm->Coins(), 3500);
    EXPECT_EQ(pm->Getcoins(), 500);
    pm->AddTickets(7);
    pm->AddNos(3);
    EXPECT_EQ(pm->Tickets(), 27);
    EXPECT_EQ(pm->Nos(), 8);
    EXPECT_EQ(pm->UsedDia(), 0);
    EXPECT_EQ(pm->UsedNos(), 0);
    EXPECT_TRUE(pm->GetCoins(1000));
    EXPECT_EQ(pm->Getcoins(), 500);  // spending coins keeps no counter
    Restart();
    EXPECT_EQ(pm->Coins(), 2500);
    EXPECT_EQ(pm->Getcoins(), 500);
    EXPECT_EQ(pm->Tickets(), 27);
    EXPECT_EQ(pm->Nos(), 8);
}

// 3000 + INT_MAX does not fit an int, and signed overflow is undefined, so the sum has to be
// limited before it is formed. The lifetime counter starts at 0 and reaches INT_MAX exactly; the
// second call is the one that would push it over.
TEST_F(PlayerTest, BalancesStopAtTheLimitInsteadOfWrapping) {
    pm->AddCoins(INT_MAX);
    pm->AddCoins(1000);
    EXPECT_EQ(pm->Coins(), INT_MAX);
    EXPECT_EQ(pm->Getcoins(), INT_MAX);
    pm->AddTickets(INT_MAX);
    EXPECT_EQ(pm->Tickets(), INT_MAX);
}

TEST_F(PlayerTest, FlagsAndGoodsPersist) {
    EXPECT_FALSE(pm->CheckForHave(3));
    pm->SetGoodHave(3);
    EXPECT_TRUE(pm->CheckForHave(3));
    EXPECT_EQ(Prefs().GetString("STR_GOOD3"), "true");
    pm->SetGuideEd(true);
    pm->SetFrist_used_nos(true);
    pm->SetPlayNum(pm->PlayNum() + 1);
    Restart();
    EXPECT_TRUE(pm->CheckForHave(3));
    // The key for good 30 begins with the whole key for good 3, so this also checks that keys are
    // matched in full.
    EXPECT_FALSE(pm->CheckForHave(30));
    EXPECT_TRUE(pm->GuideEd());
    EXPECT_TRUE(pm->Frist_used_nos());
    EXPECT_FALSE(pm->Frist_unlocked_level_c());
    EXPECT_EQ(pm->PlayNum(), 1);
}

// A stored text decides alone, and the default counts just for a missing key: "True" and "1" read
// as false even with a default of true.
TEST(PrefsStore, BooleansAreExactlyTheTextTrue) {
    Env env;
    struct Case {
        const char* stored;  // null: key absent
        bool withDefaultTrue, withDefaultFalse, withoutDefault;
    };
    const Case cases[] = {
        {nullptr, true, false, false}, {"true", true, true, true}, {"false", false, false, false},
        {"True", false, false, false}, {"1", false, false, false}, {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        // Emptying the store lets a case find just the value it stores itself.
        PlatformPrefs::Instance().DeleteAll();
        if (c.stored) PrefsStore::SetString("k", c.stored);
        EXPECT_EQ(PrefsStore::GetBool("k", true), c.withDefaultTrue);
        EXPECT_EQ(PrefsStore::GetBool("k", false), c.withDefaultFalse);
        EXPECT_EQ(PrefsStore::GetBool("k"), c.withoutDefault);
    }
    PrefsStore::SetBool("b", false);
    EXPECT_EQ(PlatformPrefs::Instance().GetString("b"), "false");
}

TEST(PrefsStore, ColoursAreFourFloatsWithPerComponentFallback) {
    Env env;
    const Color def(0.1f, 0.2f, 0.3f, 0.4f);
    PrefsStore::SetColor(PrefsStore::Key("STR_COLOR", 4), Color(0.9f, 0.8f, 0.7f, 0.6f));
    // The full key is the object's key, STR_COLOR4, followed by a component suffix that itself
    // starts with STR_COLOR. Saved colours are found under this exact form.
    EXPECT_EQ(PlatformPrefs::Instance().GetFloat("STR_COLOR4STR_COLOR_G", -1), 0.8f);
    EXPECT_EQ(PrefsStore::GetColor("STR_COLOR4", def), Color(0.9f, 0.8f, 0.7f, 0.6f));

    const char* suffix[] = {"STR_COLOR_R", "STR_COLOR_G", "STR_COLOR_B", "STR_COLOR_A"};
    // One component is deleted per pass and must fall back alone: without the G key the result is
    // (1, 0.2, 1, 1).
    for (int missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(suffix[missing]);
        PlatformPrefs::Instance().DeleteAll();
        PrefsStore::SetColor("STR_COLOR1", Color(1, 1, 1, 1));
        PlatformPrefs::Instance().DeleteKey(std::string("STR_COLOR1") + suffix[missing]);
        Color c = PrefsStore::GetColor("STR_COLOR1", def);
        float got[4] = {c.r, c.g, c.b, c.a}, fallback[4] = {def.r, def.g, def.b, def.a};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], i == missing ? fallback[i] : 1.f) << i;
    }
    EXPECT_EQ(PrefsStore::GetColor("STR_COLOR7", def), def);
}

// The number follows the prefix directly. Values are stored under these exact texts, so adding a
// separator would leave saved ones unread.
TEST(PrefsStore, PerObjectKeysHaveNoSeparator) {
    EXPECT_EQ(PrefsStore::Key("STR_MAPLOCKED", 12), "STR_MAPLOCKED12");
    EXPECT_EQ(PrefsStore::Key("STR_GOOD", 3), "STR_GOOD3");
    EXPECT_EQ(PrefsStore::Key("C.active", 0), "C.active0");
}

}  // namespace
}  // namespace apex
