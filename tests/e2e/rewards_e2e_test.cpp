// The real binary, headless, in the garage scene with the local advert SDK: the sign-in calendar
// across faked days, the lucky wheel, the shop and the doubling offer. Balances are read back
// from the reopened profile file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "platform/prefs/sqlite_prefs.h"
#include "support/run_game.h"
#include "support/scratch_dir.h"

namespace {

using apex::PlatformPrefs;
using apex::PrefValue;
using apex::SqlitePrefs;

// With a 600 second delay no video loads during an ordinary script, so claims and prizes are paid
// directly with no doubling offer.
constexpr const char* kNoVideo = R"({"advert": {"loadDelaySeconds": [600, 600]}})";
constexpr const char* kFastVideo =
    R"({"advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 0.2, "skipAfterSeconds": 0.1}})";

// Paths end in a slash so that the name of a child can be appended.
const std::string kSign = "RewardsUI/Sign/Root/Dialog/";
const std::string kOffer = "RewardsUI/Sign/RewardPanel(Clone)/";
const std::string kWheel = "RewardsUI/Bonus/Root/";
const std::string kShop = "RewardsUI/ShopView/Root/";
const std::string kCards = "RewardsUI/ShopView/Root/Pages/";

// Each test owns one profile directory. Sdk() and Seed() prepare it, Play() runs the binary to its
// end, and the readers open the stored profile afterwards. Several Play() calls in a test act as
// restarts of the same install, so balances carry over between them.
class RewardsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        profile = apex::test::ScratchDir("apex_rewards_e2e_").string();
        Sdk(kNoVideo);
    }
    void TearDown() override { std::filesystem::remove_all(profile); }

    // Replaces the SDK settings and leaves the stored balances alone. It takes effect with the
    // next Play().
    void Sdk(const std::string& advert) { std::ofstream(profile + "/sdk_settings.json") << advert; }
    // Writes values into the profile before the game opens it.
    void Seed(const std::map<std::string, PrefValue>& values) {
        auto p = SqlitePrefs::Open(profile + "/prefs.sqlite");
        for (const auto& [k, v] : values) p->Set(k, v);
        // Without the save the next run might not see the values. Seed() belongs between runs, not
        // during one.
        p->Save();
    }
    // The fixed seed makes a run repeatable, but the wheel tests still read the prize from the
    // output, so they do not depend on which one it picks. quit is added here, so scripts must end
    // with a newline.
    apex::test::GameRun Play(const std::string& script) {
        const std::string path = profile + "/script.txt";
        std::ofstream(path) << script << "quit\n";
        return apex::test::RunGame("--headless --seed 11 --profile " + profile + " --script " + path);
    }
    // The profile as the next start reads it.
    std::optional<PrefValue> Stored(const std::string& key) {
        auto p = SqlitePrefs::Open(profile + "/prefs.sqlite");
        return p->Get(key);
    }
    int StoredInt(const std::string& key, int def) {
        auto v = Stored(key);
        // The type is checked before reading, because std::get throws on the wrong alternative. A
        // value of another type counts as absent.
        return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : def;
    }
    // Used for values that are not integers, such as the ownership flags, which read as "true" or
    // "false". The marker for a missing key keeps it distinct from a stored false.
    std::string StoredText(const std::string& key) {
        auto v = Stored(key);
        return v ? PlatformPrefs::ToText(*v) : "<absent>";
    }
    // The defaults here and in the next two readers are the starting stocks, since a key may be
    // unwritten until its balance changes.
    int Coins() { return StoredInt("STR_COINS", 3000); }
    int Diamonds() { return StoredInt("STR_TICKETS", 20); }
    int Nos() { return StoredInt("STR_NOS", 5); }

    std::string profile;
};

bool Has(const apex::test::GameRun& r, const std::string& s) { return r.output.find(s) != std::string::npos; }

// ------------------------------------------------------------------ sign-in

TEST_F(RewardsE2E, SignInAcrossDaysUntilTheCar) {
    // Four claims fall on 5 and 6 March 2026, 6 April 2026 and 6 April 2027. The third repeats the
    // day number of the second, and the fourth repeats both day and month of the third, so
    // comparing less than the full date would refuse a valid claim.
    auto r = Play("clock 2026-03-05 23:59:00\nframes 5\nrewards sign\nprint " + kSign + "btnSign\ntap " + kSign +
                  "btnSign\n"
                  // same day: refused, the button waits
                  "rewards sign\nprint " +
                  kSign + "btnSign\nprint " + kSign +
                  "WaitNotice\n"
                  // 23:59:59 -> 00:00 shows the button within a second
                  "clock 2026-03-05 23:59:59\nwait 0.5\nprint " +
                  kSign + "btnSign\nwait 1.1\nprint " + kSign + "btnSign\ntap " + kSign +
                  "btnSign\n"
                  // a month later, then a year later
                  "clock 2026-04-06 00:00:30\nrewards sign\nwait 0.1\ntap " +
                  kSign +
                  "btnSign\n"
                  "clock 2027-04-06 09:00:00\nrewards sign\nwait 0.1\ntap " +
                  kSign +
                  "btnSign\n"
                  "get RewardsUI/Sign:Sign.signNum\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string out = r.output;
    // Collects every active flag in the output in print order. The expected values below go by
    // position, so adding a print to the script shifts them.
    std::regex lines("active=(\\d)");
    std::vector<std::string> states;
    for (std::sregex_iterator it(out.begin(), out.end(), lines), end; it != end; ++it) states.push_back((*it)[1]);
    // Guards the indexing below and catches a print that produced no state.
    ASSERT_EQ(states.size(), 5u) << out;
    EXPECT_EQ(states[0], "1");  // fresh install: day 0 claimable
    EXPECT_EQ(states[1], "0");  // claimed today
    EXPECT_EQ(states[2], "1");  // "come back tomorrow" instead
    EXPECT_EQ(states[3], "0");  // still 23:59:59
    EXPECT_EQ(states[4], "1");  // 00:00:00 reached
    // The notice says "nitro +5", the gift of the first day.
    EXPECT_TRUE(Has(r, "Rewards: notice \"氮气 +5\"")) << out;
    EXPECT_TRUE(Has(r, "\n4\n")) << out;
    // Four accepted claims; the refused second visit on 5 March must not have counted.
    EXPECT_EQ(StoredInt("SIGNNUM", -1), 4);
    // The four gifts add 5 and 10 nitro, 6000 coins and 10 diamonds to the starting 5, 3000 and
    // 20.
    EXPECT_EQ(Nos(), 5 + 5 + 10);
    EXPECT_EQ(Coins(), 3000 + 6000);
    EXPECT_EQ(Diamonds(), 20 + 10);
    // The last claim differs from the one before it in the year alone, so the stored year has to
    // move on too.
    EXPECT_EQ(StoredInt("Year_STR", 0), 2027);
    EXPECT_EQ(StoredInt("Day_STR", 0), 6);

    // Days 4, 5 and 6 on three more days; the seventh claim gives car 6.
    r = Play("clock 2027-04-07 08:00:00\nframes 3\nrewards sign\nwait 0.1\ntap " + kSign + "btnSign\n" +
             "clock 2027-04-08 08:00:00\nrewards sign\nwait 0.1\ntap " + kSign + "btnSign\n" +
             "clock 2027-04-09 08:00:00\nrewards sign\nwait 0.1\ntap " + kSign + "btnSign\n" +
             "clock 2027-04-10 08:00:00\nrewards sign\nwait 1\nprint " + kSign + "btnSign\nprint " + kSign +
             "DoneNotice\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // The two prints are adjacent: the claim button is hidden and the notice says that all seven
    // days' gifts have been claimed.
    EXPECT_TRUE(Has(r, "active=0 interactable=1\nactive=1 text=\"七日礼包已全部领取！\""))
        << r.output;  // no claim button
    EXPECT_EQ(StoredInt("SIGNNUM", -1), 7);
    // The flag is inverted: false means the car is owned, as the legend pack test also expects for
    // all its cars.
    EXPECT_EQ(StoredText("C.active6"), "false");
    // The 30 diamonds here and the 9000 coins below are what the first run left in this profile.
    EXPECT_EQ(Diamonds(), 30 + 20);
    EXPECT_EQ(Coins(), 9000 + 24000);

    // Later days and loads: nothing more to claim, nothing paid.
    r = Play("clock 2027-05-01 08:00:00\nframes 3\nget RewardsUI/Sign:Sign.canSign\nrewards sign\nwait 1\nprint " +
             kSign + "btnSign\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // canSign stays false weeks later, because a full count of 7 ends the calendar whatever the
    // date.
    EXPECT_TRUE(Has(r, "false\n")) << r.output;
    EXPECT_EQ(StoredInt("SIGNNUM", -1), 7);
    EXPECT_EQ(Coins(), 33000);
}

// Every order of taps and SDK notices pays the day once or twice, and claims it once.
TEST_F(RewardsE2E, DoublingOfferPaysOnceWhateverTheOrder) {
    // A video that may be skipped after a second and ends after five.
    const std::string longVideo =
        R"({"advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 5, "skipAfterSeconds": 1}})";
    // The offer must be open before get or cancel is tapped. The close step settles the SDK as
    // well, so that pending notices are delivered before the script goes on.
    const std::string get = "tap " + kOffer + "Dialog/btnGet\n", cancel = "tap " + kOffer + "btnCanel\n",
                      close = "tap AdVideo/btnClose\nads settle\n";
    struct Case {
        const char* name;
        std::string sdk, steps;
        // The nitro stock expected at the end: the starting 5 plus the first day's 5, or plus 10
        // when doubled.
        int nos;
    } cases[] = {
        {"cancel", kFastVideo, "wait 1.6\n" + cancel, 5 + 5},
        {"get, the video ends", kFastVideo, get + "frames 20\n" + close, 5 + 10},
        {"get twice while it plays", kFastVideo, get + get + "frames 20\n" + close + "frames 30\n", 5 + 10},
        {"get, cancel while it plays, then its notice", longVideo, get + "wait 1.6\n" + cancel + close, 5 + 5},
        {"get, skipped early", longVideo, get + "wait 1.2\n" + close, 5 + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must claim the first day again, so the stored profile is removed. The
        // write-ahead log goes too, since SQLite can keep committed changes there that are not yet
        // in the main file. Removing a file that does not exist is no error, which the first pass
        // relies on.
        std::filesystem::remove(profile + "/prefs.sqlite");
        std::filesystem::remove(profile + "/prefs.sqlite-wal");
        Sdk(c.sdk);
        // The video is loaded before the claim, since the offer depends on one being ready. The
        // doubled amount is printed before the case's steps close the panel, and the sign-in
        // window is opened again at the end to look for a second claim.
        auto r = Play("clock 2026-06-01 12:00:00\nframes 5\nads has\nads settle\nrewards sign\nwait 0.1\ntap " + kSign +
                      "btnSign\nprint " + kOffer + "Dialog/Amounts/txtDoubleNum\n" + c.steps +
                      "get RewardsUI/Sign:Sign.signNum\nrewards sign\nwait 0.1\nprint " + kSign + "btnSign\n");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_TRUE(Has(r, "text=\"10\"")) << r.output;  // the offer shows the day being claimed
        // The count is 1, and on the very next line the claim button is hidden, so neither the
        // taps nor a late notice left the day open.
        EXPECT_TRUE(Has(r, "\n1\nactive=0 interactable=1\n")) << r.output;
        EXPECT_EQ(Nos(), c.nos);
        EXPECT_EQ(StoredInt("SIGNNUM", -1), 1);
    }
}

TEST_F(RewardsE2E, DamagedSignInDateCountsAsClaimedToday) {
    // Month 13 and day 40 cannot be a date. Treating it as claimed today costs the player at most
    // one day, whereas treating it as long past would give out a gift for a damaged profile.
    Seed({{"SIGNNUM", 2}, {"Year_STR", 2026}, {"Month_STR", 13}, {"Day_STR", 40}});
    auto r =
        Play("clock 2026-07-10 15:00:00\nframes 5\nget RewardsUI/Sign:Sign.canSign\nrewards sign\nwait 0.1\nprint " +
             kSign + "btnSign\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "the stored sign-in date is damaged")) << r.output;
    EXPECT_TRUE(Has(r, "false\n")) << r.output;
    EXPECT_TRUE(Has(r, "active=0")) << r.output;
    // The stored month becomes 7, from the faked July clock, which lets the following day compare
    // normally.
    EXPECT_EQ(StoredInt("Month_STR", 0), 7);  // repaired to the moment it was found
    // The repair touches the date and not the progress: two days stay claimed.
    EXPECT_EQ(StoredInt("SIGNNUM", -1), 2);

    // The next day claims day 2 as usual.
    r = Play("clock 2026-07-11 09:00:00\nframes 5\nrewards sign\nwait 0.1\ntap " + kSign + "btnSign\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(StoredInt("SIGNNUM", -1), 3);
    EXPECT_EQ(Diamonds(), 20 + 10);

    // A date key holding text, and a day count past the calendar.
    Seed({{"Hour_STR", std::string("noon")}, {"SIGNNUM", 42}});
    // Reads both values back after loading: the count of 42 is brought down to 7, the number of
    // days in the calendar, and no claim is open.
    r = Play("frames 5\nget RewardsUI/Sign:Sign.signNum\nget RewardsUI/Sign:Sign.canSign\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "\"Hour_STR\" holds noon")) << r.output;
    EXPECT_TRUE(Has(r, "\"SIGNNUM\" is 42")) << r.output;
    EXPECT_TRUE(Has(r, "\n7\nfalse\n")) << r.output;
}

// ------------------------------------------------------------------ lucky wheel

struct WheelPrize {
    // The profile key the prize is added to; the tests also use it to find the balance in their
    // expect maps.
    const char* key;
    int amount;
};
// The order is part of the test: the index is the prize number in the game's output and also the
// position on the disc. Number 4, for example, is 50 diamonds and sits 180 degrees from the top.
const WheelPrize kPrizes[8] = {{"STR_COINS", 1500}, {"STR_COINS", 3000}, {"STR_COINS", 6000}, {"STR_TICKETS", 20},
                               {"STR_TICKETS", 50}, {"STR_NOS", 3},      {"STR_NOS", 8},      {"STR_TICKETS", 5}};

// Gives the first prize reported, or -1 if no spin finished. Callers check for that before
// indexing kPrizes.
int PrizeIn(const std::string& out) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("Bonus: prize (\\d+) after"))) return -1;
    return std::stoi(m[1]);
}

// The prize nearest the top of the turned disc (prize i sits 45 * i degrees clockwise from the top).
int PrizeAtTheTop(const std::string& out) {
    std::smatch m;
    // Expects the prefix that the paid spin test puts before the angles. Failure gives -2, not the
    // -1 of PrizeIn(), so two failed searches cannot pass as equal.
    if (!std::regex_search(out, m, std::regex("DiscAngles \\(([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+)\\)"))) return -2;
    // The disc turns in its own plane, so the third angle is the one that matters.
    const double z = std::stod(m[3]);
    int best = 0;
    double bestGap = 1e9;
    // Finds the prize with the smallest angle to the top. For z = 90, prize 2 gives 90 - 90 = 0
    // and wins; for z = 315 it is prize 7, as 45 * 7 = 315.
    for (int i = 0; i < 8; ++i) {
        // The disc turned by z; prize i now sits at -45 i + z degrees (counter-clockwise positive).
        double a = std::fmod(z - 45.0 * i, 360.0);
        // fmod keeps the sign of its first argument. For z = 10 and prize 1 it gives -35, which
        // becomes 325, and the gap below is then 35.
        if (a < 0) a += 360;
        const double gap = std::min(a, 360 - a);
        // The small margin keeps rounding noise from deciding a tie: at z = 22.5 prizes 0 and 1
        // are equally near, and the lower index stays.
        if (gap < bestGap - 1e-3) best = i, bestGap = gap;
    }
    return best;
}

TEST_F(RewardsE2E, PaidSpinPaysThePrizeUnderThePointer) {
    const std::string disc = "RewardsUI/Bonus/Root/Wheel/yuanpan/Disc";
    // The close button is printed right after the start, while the disc turns. The wait of 12 lets
    // the spin finish, so the angles read next are those of the resting disc.
    auto r = Play("frames 5\nrewards wheel\nwait 0.3\nprint " + kWheel + "Side/btnStart\ntap " + kWheel +
                  "Side/btnStart\nprint " + kWheel + "btnClose\nwait 12\nget " + disc +
                  ":Transform.localEulerAngles\nprint " + kWheel + "btnClose\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const int prize = PrizeIn(r.output);
    ASSERT_GE(prize, 0) << r.output;
    // The match refers to this string, so it is kept in a variable that outlives m.
    std::string angles = r.output;
    std::smatch m;
    // Picks out the printed triple of angles by its brackets and the newline after it.
    ASSERT_TRUE(std::regex_search(angles, m, std::regex("\\(([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+)\\)\n"))) << r.output;
    EXPECT_EQ(PrizeAtTheTop("DiscAngles " + m.str(0)), prize) << r.output;
    EXPECT_TRUE(Has(r, "interactable=0")) << r.output;  // close rests during the spin
    // Diamonds start from 10 because the spin costs 10 of the initial 20. Prize 3 would then leave
    // 10 + 20 = 30. No video is ready, so the prize is paid once without an offer.
    std::map<std::string, int> expect{{"STR_COINS", 3000}, {"STR_TICKETS", 10}, {"STR_NOS", 5}};
    expect[kPrizes[prize].key] += kPrizes[prize].amount;
    EXPECT_EQ(Coins(), expect["STR_COINS"]) << "prize " << prize;
    EXPECT_EQ(Diamonds(), expect["STR_TICKETS"]) << "prize " << prize;
    EXPECT_EQ(Nos(), expect["STR_NOS"]) << "prize " << prize;

    // With 9 diamonds the spin is refused and nothing is spent.
    Seed({{"STR_TICKETS", 9}});
    r = Play("frames 5\nrewards wheel\nwait 0.3\ntap " + kWheel +
             "Side/btnStart\nwait 1\nget RewardsUI/Bonus:Bonus.isStart\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // The notice says there are not enough diamonds; 9 is one short of the price.
    EXPECT_TRUE(Has(r, "Rewards: notice \"钻石不足\"")) << r.output;
    EXPECT_TRUE(Has(r, "false\n")) << r.output;
    EXPECT_EQ(Diamonds(), 9);
}

TEST_F(RewardsE2E, FreeSpinAfterAVideoThenTheFiveMinutePause) {
    Sdk(kFastVideo);
    const std::string counter = kWheel + "Side/TimeCounter";
    // The waits are tuned to the five minute pause: 1 + 12 + 1.6 + 285 is 299.6 seconds, just
    // before its end, and the last wait of 1 crosses 300. Changing one of them means adjusting the
    // 285.
    auto r = Play("frames 5\nads has\nads settle\nrewards wheel\nwait 0.3\ntap " + kWheel +
                  "Side/btnFreeChance\nframes 20\ntap AdVideo/btnClose\nads settle\nprint " + counter +
                  "\nwait 1\nprint " + counter +
                  "\nwait 12\n"
                  // a video is ready, so the prize is offered for doubling; cancel pays it once
                  "tap MessageUI/MessageWindow/Props/btnClose\nwait 1.6\ntap "
                  "RewardsUI/Bonus/RewardPanel(Clone)/btnCanel\nwait 285\nprint " +
                  counter + "\nwait 1\nprint " + counter + "\nprint " + kWheel + "Side/btnFreeChance\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // The notice says one free draw was gained, which the closed video brings.
    EXPECT_TRUE(Has(r, "Rewards: notice \"获得1次免费抽奖\"")) << r.output;
    EXPECT_TRUE(Has(r, "text=\"04:59\"")) << r.output;
    EXPECT_TRUE(Has(r, "text=\"04:58\"")) << r.output;
    EXPECT_TRUE(Has(r, "text=\"00:01\"")) << r.output;
    // The counter is hidden but keeps its last text, and the free button printed next is active
    // again.
    EXPECT_TRUE(Has(r, "active=0 text=\"00:01\"\nactive=1")) << r.output;  // the button is back
    const int prize = PrizeIn(r.output);
    ASSERT_GE(prize, 0) << r.output;
    // Diamonds stay at 20 here, since a free spin has no price.
    std::map<std::string, int> expect{{"STR_COINS", 3000}, {"STR_TICKETS", 20}, {"STR_NOS", 5}};
    expect[kPrizes[prize].key] += kPrizes[prize].amount;
    EXPECT_EQ(Coins(), expect["STR_COINS"]) << "prize " << prize;
    EXPECT_EQ(Diamonds(), expect["STR_TICKETS"]) << "prize " << prize;
    EXPECT_EQ(Nos(), expect["STR_NOS"]) << "prize " << prize;
    // One of the day's three free spins is used; the default of -1 shows that the count was saved.
    EXPECT_EQ(StoredInt("free_times", -1), 2);
}

TEST_F(RewardsE2E, AWonPrizeDoubledThroughTheVideoPaysTwiceOnce) {
    Sdk(kFastVideo);
    const std::string offer = "RewardsUI/Bonus/RewardPanel(Clone)/";
    // The prize message is closed first, then the offer is read and accepted. The last frames
    // leave time for a second payment to show up if one were made.
    auto r = Play("frames 5\nads has\nads settle\nrewards wheel\nwait 0.3\ntap " + kWheel +
                  "Side/btnStart\nwait 12\ntap MessageUI/MessageWindow/Props/btnClose\nframes 2\nprint " + offer +
                  "Dialog/Amounts/txtDoubleNum\ntap " + offer +
                  "Dialog/btnGet\nframes 20\ntap AdVideo/btnClose\nads settle\nframes 5\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const int prize = PrizeIn(r.output);
    ASSERT_GE(prize, 0) << r.output;
    // The offer must show the doubled amount: for prize 6, 8 nitro, it reads 16.
    EXPECT_TRUE(Has(r, "text=\"" + std::to_string(2 * kPrizes[prize].amount) + "\"")) << r.output;
    std::map<std::string, int> expect{{"STR_COINS", 3000}, {"STR_TICKETS", 10}, {"STR_NOS", 5}};
    // Both shares are added to a balance that has already paid for the spin. Prize 6 would end at
    // 5 + 16 = 21 nitro.
    expect[kPrizes[prize].key] += 2 * kPrizes[prize].amount;
    EXPECT_EQ(Coins(), expect["STR_COINS"]) << "prize " << prize;
    EXPECT_EQ(Diamonds(), expect["STR_TICKETS"]) << "prize " << prize;
    EXPECT_EQ(Nos(), expect["STR_NOS"]) << "prize " << prize;
}

TEST_F(RewardsE2E, NoFreeSpinLeftTodayAsksForNoVideo) {
    Sdk(kFastVideo);
    // Claimed today, so the stored count holds.
    Seed({{"free_times", 0}, {"Year_STR", 2026}, {"Month_STR", 8}, {"Day_STR", 3}, {"Hour_STR", 9}});
    auto r = Play("clock 2026-08-03 18:00:00\nframes 5\nads has\nads settle\nrewards wheel\nwait 0.3\ntap " + kWheel +
                  "Side/btnFreeChance\nframes 10\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // The notice says today's free tries are used up.
    EXPECT_TRUE(Has(r, "Rewards: notice \"今天的免费次数已用完\"")) << r.output;
    // A video is loaded and could be shown, so its absence from the output means the count is
    // checked before one is requested.
    EXPECT_FALSE(Has(r, "WatchVideo:")) << r.output;
    // The next calendar day brings three back.
    r = Play("clock 2026-08-04 08:00:00\nframes 5\nrewards wheel\nwait 0.2\nget RewardsUI/Bonus:Bonus.freeTimes\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "\n3\n")) << r.output;
}

// ------------------------------------------------------------------ shop

TEST_F(RewardsE2E, ShopExchangesEachKindForExactlyItsPrice) {
    // The sum of the three prices, so the purchases succeed only if none costs more than expected,
    // and the balance must end at exactly 0.
    Seed({{"STR_TICKETS", 10 + 5 + 30}});
    // The number after shop picks the page: 2 opens coins, and the tests below use 1 for gifts and
    // 0 for diamonds. The fourth tap comes with nothing left and must be refused.
    auto r = Play("frames 5\nrewards shop 2\nframes 3\nprint " + kShop + "Pages/imgShopCoins\ntap " + kCards +
                  "imgShopCoins/Cards/good0/btnClick\ntap " + kShop + "Tabs/btnShowNos\ntap " + kCards +
                  "imgShopNos/Cards/good7/btnClick\ntap " + kShop + "Tabs/btnShowGift\ntap " + kCards +
                  "imgShopGift/Cards/good10/btnClick\nprint " + kCards +
                  "imgShopGift/Cards/good10\n"
                  // nothing left for another exchange
                  "tap " +
                  kCards +
                  "imgShopGift/Cards/good11/btnClick\n"
                  "wait 2\nprint " +
                  kShop + "Header/Balances/Balance1/txtPlayerTickets\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "active=1\n")) << r.output;
    EXPECT_TRUE(Has(r, "Rewards: notice \"获得3000金币！\"")) << r.output;
    EXPECT_TRUE(Has(r, "Rewards: notice \"钻石不足\"")) << r.output;
    EXPECT_TRUE(Has(r, "active=0\n")) << r.output;  // the starter pack is gone at once
    EXPECT_TRUE(Has(r, "text=\"0\"")) << r.output;
    EXPECT_EQ(Diamonds(), 0);
    // The coin card gives 3000 and the starter pack 10000, on top of the starting 3000.
    EXPECT_EQ(Coins(), 3000 + 3000 + 10000);
    EXPECT_EQ(Nos(), 5 + 5 + 10);
    // This flag is what keeps the starter pack from being offered again after a restart.
    EXPECT_EQ(StoredText("STR_GOOD10"), "true");

    // After a restart the starter pack is not offered again; rebuyable goods are.
    r = Play("frames 5\nrewards shop 1\nframes 3\nprint " + kCards + "imgShopGift/Cards/good10\nprint " + kCards +
             "imgShopGift/Cards/good11\ntap " + kShop + "Tabs/btnShowCoins\nprint " + kCards +
             "imgShopCoins/Cards/good0\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // Three adjacent prints in script order: the starter pack is hidden, while the other gift and
    // the coin card remain.
    EXPECT_TRUE(Has(r, "active=0\nactive=1\nactive=1\n")) << r.output;
}

TEST_F(RewardsE2E, LegendPackOwnsEveryCar) {
    // Exactly the price of the pack, as the balance of 0 below confirms.
    Seed({{"STR_TICKETS", 1200}});
    auto r = Play("frames 5\nrewards shop 1\nframes 3\ntap " + kCards + "imgShopGift/Cards/good12/btnClick\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // false marks an owned car. A car the pack missed would read "true" or "<absent>", and the
    // number streamed at the end names it.
    for (int car = 0; car < 8; ++car) EXPECT_EQ(StoredText("C.active" + std::to_string(car)), "false") << car;
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(Nos(), 5 + 50);
}

TEST_F(RewardsE2E, StorePurchaseCardsChangeNothing) {
    // Opens the diamond page and taps a card there. The game must exit normally with both balances
    // at their starting values, so the tap alone grants no diamonds.
    auto r = Play("frames 5\nrewards shop 0\nframes 3\ntap " + kCards + "imgShopDiamond/Cards/good4/btnClick\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Diamonds(), 20);
    EXPECT_EQ(Coins(), 3000);
}

}  // namespace
